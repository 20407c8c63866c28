#include "app/store/UniRecord.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "app/store/DateTimeBridge.h"
#include "app/store/Language.h"
#include "app/store/LockGate.h"
#include "app/store/Locks.h"
#include "app/store/Settings.h"
#include "app/store/UniData.h"
#include "common/ExchangeFile.h"
#include "common/RecTime.h"

namespace orvo {
namespace {

constexpr const char* kExchangeFile = "x5.xml";
constexpr std::size_t kRecordsPerBlock = 25;
constexpr std::size_t kValuesPerRecord = 4;
// A record number fills three bytes of the lock's reply.
constexpr std::int64_t kLargestRecordNo = 0xFFFFFF;
// A record number asked for travels in 22 bits.
constexpr std::int64_t kLargestLockRecordNo = 0x3FFFFF;

[[noreturn]] void BadValue(const char* what, std::string_view text, std::size_t record) {
  throw std::runtime_error(std::string(kExchangeFile) + ": record " + std::to_string(record + 1) +
                           " has the " + what + " \"" + std::string(text) +
                           "\", which is not valid");
}

QDateTime WallClock(const CivilDateTime& t) {
  return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
}

// One record's four values: number, user, time, open type. The user and the
// open type keep their low 16 and 8 bits, as the lock's fields are that wide.
TRecord RecordFromValues(const std::string* v, std::size_t k) {
  TRecord r;
  const auto recordNo = ParseExchangeInteger(v[0]);
  if (!recordNo || *recordNo < 0 || *recordNo > kLargestRecordNo) BadValue("record number", v[0], k);
  const auto userId = ParseExchangeInteger(v[1]);
  if (!userId) BadValue("user id", v[1], k);
  const auto time = ParseRecTime(v[2]);
  if (!time) BadValue("time", v[2], k);
  const auto openType = ParseExchangeInteger(v[3]);
  if (!openType) BadValue("open type", v[3], k);
  r.recordNo = static_cast<std::int32_t>(*recordNo);
  r.userId = static_cast<std::uint16_t>(*userId);
  r.opTime = WallClock(*time);
  r.openType = static_cast<std::uint8_t>(*openType);
  r.lockId = CurrentLockId;  // the lock the link reaches
  return r;
}

// The record's values as a statement writes them, in the order of
// kRecordColumns.
std::string Values(const TRecord& r) {
  return std::to_string(r.recordNo) + "," + std::to_string(r.userId) + "," + SQLDateTime(r.opTime) +
         "," + std::to_string(r.openType) + "," + std::to_string(r.lockId);
}

// Records into this PC's working rows.
constexpr const char* kInsertHead =
    "insert into ORVO_RECORD(recordNo,userId,opTime,openType,lockId,station) values";
std::string RowValues(const TRecord& r) { return Values(r) + "," + QuoteText(Data().Station()); }
std::string InsertStatement(const TRecord& r) { return kInsertHead + ("(" + RowValues(r) + ")"); }

// The open type's name column of the current language.
std::string OpenTypeName() { return LanguageChoice == 0 ? "name_CHS" : "name_ENG"; }

// The tables a list of table (ORVO_RECORD or ORVO_BACKUPRECORD) reads: the
// records with their users, open types and locks (a lock removed from the
// list leaves its records without a name).
std::string RecordListSource(const std::string& table) {
  return " from ((" + table + " left join ORVO_USERINFO on " + table + ".userId=ORVO_USERINFO.userName)" +
         " left join ORVO_OPENTYPE on ORVO_OPENTYPE.typeid=" + table + ".openType)" +
         " left join ORVO_LOCK on ORVO_LOCK.lockId=" + table + ".lockId";
}

// A list of records of table with the user's name and sex, the open type's
// name and the lock's name, last so that the columns before keep their
// places.
std::string RecordListStatement(const std::string& table) {
  return "select " + table + ".recordNo," + table + ".userId,ORVO_USERINFO.realname,ORVO_USERINFO.usersex," +
         table + ".opTime,ORVO_OPENTYPE." + OpenTypeName() + " as openType,ORVO_LOCK.lockName" +
         RecordListSource(table);
}

// This PC's rows of the working table.
std::string OwnRecords() { return "ORVO_RECORD.station=" + QuoteText(Data().Station()); }

// This PC's working list. In the order the rows were stored (the file's own
// order; a server's only when asked), which is the order a growing list
// appends them in.
std::string OwnRecordList() {
  return RecordListStatement("ORVO_RECORD") + " where " + OwnRecords() + " order by ORVO_RECORD.rowid";
}

std::string Where(const std::string& condition) {
  return condition.empty() ? std::string() : " where " + condition;
}

TRecord RecordFromRow(const db::Query& q) {
  TRecord r;
  r.recordNo = static_cast<std::int32_t>(q.Field("recordNo").AsInteger());
  r.userId = static_cast<std::uint16_t>(q.Field("userId").AsInteger());
  r.openType = static_cast<std::uint8_t>(q.Field("openType").AsInteger());
  r.lockId = static_cast<std::int32_t>(q.Field("lockId").AsInteger());
  const std::string time = q.Field("opTime").AsText();
  const auto t = ParseDateTime(time);
  if (!t) {
    throw std::runtime_error("ORVO_RECORD: record " + std::to_string(r.recordNo) + " has the time \"" +
                             time + "\", which is not valid");
  }
  r.opTime = WallClock(*t);
  return r;
}

}  // namespace

void TRecord::DeleteAllRecords() { Data().ADOConn().ExecuteOne("delete from ORVO_RECORD where " + OwnRecords()); }

DeviceStatus TRecord::ReadRecordBlock(TLinkSession& link, std::int32_t first, std::int32_t upper,
                                      std::int32_t& next, int& stored) {
  stored = 0;
  DeviceStatus status = link.ReadRecord(first);
  if (status != kStatusSuccess) {
    next = first;
    return status;
  }

  std::array<std::string, kValuesPerRecord> names;
  std::array<std::string, kRecordsPerBlock * kValuesPerRecord> values;
  ReadExchangeFile(kExchangeFile, names, values);

  // The block's records as the lock sent them, up to the upper number, and
  // up to a value that is not valid: its error follows once the records
  // before it are stored.
  std::vector<TRecord> records;
  std::exception_ptr badValue;
  for (std::size_t k = 0; k < kRecordsPerBlock; ++k) {
    const std::string* v = &values[k * kValuesPerRecord];
    if (v[0].empty()) break;
    try {
      records.push_back(RecordFromValues(v, k));
    } catch (const std::exception&) {
      badValue = std::current_exception();
      break;
    }
    if (records.back().recordNo == upper) {
      // The end of the range ends the download as the lock's "no record"
      // answer would.
      status = kStatusNoRecord;
      break;
    }
  }

  // The block's commit need not reach the disk before the next block is
  // asked for: the remembered number moves only after the download, in a
  // synced commit that makes every block before it durable too, and a power
  // cut before that makes the next download read these records again.
  db::Transaction transaction(Data().ADOConn(), db::Connection::Durability::Deferred);
  try {
    StoreRecords(records, stored);
    if (badValue) std::rethrow_exception(badValue);
  } catch (...) {
    KeepWhatWasStored(transaction);
    throw;
  }
  transaction.Commit();
  next = recordNo + 1;
  return status;
}

// All the records in one statement, which a server takes in one round trip;
// when the database refuses it, one by one, so that the records before the
// refused one stay and the refused one is named. The object ends as the
// last record stored (or the refused one).
void TRecord::StoreRecords(const std::vector<TRecord>& records, int& stored) {
  if (records.empty()) return;
  std::string rows;
  for (const TRecord& r : records) rows += (rows.empty() ? "" : ",") + ("(" + RowValues(r) + ")");
  try {
    Data().ADOConn().ExecuteOne(kInsertHead + rows);
    stored = static_cast<int>(records.size());
    *this = records.back();
    return;
  } catch (const db::Error&) {
    // One of them is refused: which one, the records one by one tell.
  }
  for (const TRecord& r : records) {
    *this = r;
    try {
      Data().ADOConn().ExecuteOne(InsertStatement(r));
    } catch (const db::Error& e) {
      throw TRecordNotStored("The database did not store record " + std::to_string(recordNo) + " of the lock: " +
                                 e.what(),
                             e.Code(), e.Cause());
    }
    ++stored;
  }
}

bool TRecord::InsertRecord() { return Data().ExecuteSQL(InsertStatement(*this)); }

bool TRecord::HasInvalidTime() const { return IsInvalidLockTime(opTime); }

// The duplicate test and the insert are one statement, served by the index
// on (userId, opTime, openType). The same event at two doors is two
// records. Records without a valid time all share one time, so only their
// numbers in the lock tell them apart.
bool TRecord::BackupRecord() {
  std::string same = "ORVO_BACKUPRECORD.lockId=" + std::to_string(lockId) +
                     " and ORVO_BACKUPRECORD.userId=" + std::to_string(userId) +
                     " and ORVO_BACKUPRECORD.opTime=" + SQLDateTime(opTime) +
                     " and ORVO_BACKUPRECORD.openType=" + std::to_string(openType);
  if (HasInvalidTime()) same += " and ORVO_BACKUPRECORD.recordNo=" + std::to_string(recordNo);
  return Data().ADOConn().ExecuteOne(BackupRecordStatement(Values(*this), same)) > 0;
}

// A cleared lock numbers its records from the start again, so the number
// remembered for its next download starts again too.
DeviceStatus TRecord::ClearLockRecords() {
  TLinkSession link;
  if (!link.Connected()) return kStatusConnectionFailed;
  return ClearLockRecords(link);
}

// The number starts again before the lock is asked: a clear whose answer is
// lost (the lock fell silent, the program died) may still have emptied the
// lock, and a number left behind would pass over the records it then
// numbers from the start. Starting again too early costs a re-read at most,
// which the backup keeps from doubling anything. Only a lock that answered
// with a refusal surely kept its records, and its number comes back.
DeviceStatus TRecord::ClearLockRecords(TLinkSession& link) {
  const auto lock = TLocks().ById(CurrentLockId);
  const std::int64_t before = lock ? lock->nextRecord.value_or(0) : 0;
  TLocks().ResetNext(CurrentLockId);
  const DeviceStatus status = link.DeleteRecord(0);
  const bool refused =
      status != kStatusSuccess && status != kStatusTimeout && status != kStatusConnectionFailed;
  if (refused) TLocks().RememberNext(CurrentLockId, before);
  return status;
}

void TRecord::DeleteBackupRecords(const std::string& condition) {
  std::string sql = "delete from ORVO_BACKUPRECORD";
  if (!condition.empty()) sql += " where " + condition;
  Data().ExecuteSQL(sql);
}

// The listed rows are found as the list finds them, by the same condition
// over the same tables, and deleted by their row ids within the same
// statement: no list of numbers is built, whatever its length.
std::int64_t TRecord::DeleteBackupList(const std::string& condition, std::int64_t most) {
  db::Connection& connection = Data().ADOConn();
  try {
    db::Transaction transaction(connection);
    const std::int64_t deleted = connection.ExecuteOne(
        "delete from ORVO_BACKUPRECORD where rowid in (select ORVO_BACKUPRECORD.rowid" +
        RecordListSource("ORVO_BACKUPRECORD") + Where(condition) + ")");
    if (most >= 0 && deleted > most) return kMoreThanListed;  // rolled back
    transaction.Commit();
    return deleted;
  } catch (const db::Error&) {
    return -1;
  }
}

void TRecord::OpenRecordList(db::Query& query, std::uint32_t limit) {
  std::string sql = OwnRecordList();
  if (limit > 0) sql += " limit " + std::to_string(limit);
  Data().OpenQuery(sql, query);
}

void TRecord::ExtendRecordList(db::Query& list, std::int64_t& listedThrough) {
  TData& data = Data();
  const auto top = data.NewQuery();
  data.OpenQuery("select max(rowid) from ORVO_RECORD where " + OwnRecords(), *top);
  const std::int64_t last = top->At(0, 0).AsInteger();  // 0 for an empty table
  if (listedThrough < 0 || !list.IsOpen()) {
    OpenRecordList(list, 0);
  } else if (last > listedThrough) {
    // Rows are listed in the order they were stored, which is row id order.
    list.AppendRows(RecordListStatement("ORVO_RECORD") + " where " + OwnRecords() + " and ORVO_RECORD.rowid>" +
                    std::to_string(listedThrough) + " and ORVO_RECORD.rowid<=" + std::to_string(last) +
                    " order by ORVO_RECORD.rowid");
  }
  listedThrough = last;
}

std::string TRecord::ListedBackupRows(const std::string& condition, const QString& name) {
  const auto q = Data().NewQuery();
  Data().OpenQuery("select max(rowid) from ORVO_BACKUPRECORD", *q);
  std::string rows = (condition.empty() ? std::string() : condition + " and ") +
                     "ORVO_BACKUPRECORD.rowid<=" + std::to_string(q->At(0, 0).AsInteger());
  if (name.isEmpty()) return rows;
  // The users by their numbers, as their names are now.
  Data().OpenQuery("select distinct userName from ORVO_USERINFO where " +
                       NameContains("ORVO_USERINFO.realname", name) + " and userName is not null",
                   *q);
  std::string numbers;
  for (std::int64_t r = 0; r < q->RowCount(); ++r)
    numbers += (numbers.empty() ? "" : ",") + std::to_string(q->At(r, 0).AsInteger());
  return rows + (numbers.empty() ? " and 1=0" : " and ORVO_BACKUPRECORD.userId in (" + numbers + ")");
}

void TRecord::OpenBackupList(const std::string& condition, db::Query& query) {
  Data().OpenQuery(RecordListStatement("ORVO_BACKUPRECORD") + Where(condition) +
                       " order by ORVO_BACKUPRECORD.opTime DESC",
                   query);
}

std::string TRecord::BackupOfLock(std::int32_t lockId) {
  return "ORVO_BACKUPRECORD.lockId=" + std::to_string(lockId);
}

DeviceStatus CheckUndownloadedRecords(bool& undownloaded) {
  undownloaded = true;
  TLinkSession link;
  if (!link.Connected()) return kStatusConnectionFailed;
  int count = -1;
  const DeviceStatus status = CountUndownloadedRecords(link, count);
  undownloaded = count != 0;
  return status;
}

DeviceStatus CountUndownloadedRecords(TLinkSession& link, int& undownloaded) {
  undownloaded = -1;
  const auto lock = TLocks().ById(CurrentLockId);
  const std::optional<std::int64_t> remembered = lock ? lock->nextRecord : std::nullopt;
  // A number beyond the lock's record numbers would wrap to 0 in the frame.
  const std::int64_t first = std::clamp<std::int64_t>(remembered.value_or(0), 0, kLargestLockRecordNo);

  const DeviceStatus status = link.ReadRecord(static_cast<std::int32_t>(first));
  link.EndCommand();
  if (status == kStatusNoRecord) {
    undownloaded = 0;
    return kStatusSuccess;
  }
  if (status != kStatusSuccess) return status;
  std::array<std::string, kValuesPerRecord> names;
  std::array<std::string, kRecordsPerBlock * kValuesPerRecord> values;
  ReadExchangeFile(kExchangeFile, names, values);
  std::size_t inBlock = 0;
  while (inBlock < kRecordsPerBlock && !values[inBlock * kValuesPerRecord].empty()) ++inBlock;
  undownloaded = static_cast<int>(inBlock);
  return kStatusSuccess;
}

int CountInvalidTimes() {
  TData& data = Data();
  const QDateTime invalid = WallClock(QDate(kInvalidRecTime.year, kInvalidRecTime.month, kInvalidRecTime.day),
                                      QTime(kInvalidRecTime.hour, kInvalidRecTime.minute, kInvalidRecTime.second));
  const auto q = data.NewQuery();
  data.OpenQuery("select count(*) from ORVO_RECORD where " + OwnRecords() + " and ORVO_RECORD.opTime=" +
                     SQLDateTime(invalid),
                 *q);
  return static_cast<int>(q->At(0, 0).AsInteger());
}

int BackupAllRecords() {
  TData& data = Data();
  int added = 0;
  try {
    db::Transaction transaction(data.ADOConn());
    const std::string all = BackupAllStatement(data.Station());
    if (!all.empty()) {
      added = static_cast<int>(data.ADOConn().ExecuteOne(all));
    } else {
      const auto q = data.NewQuery();
      data.OpenQuery("select * from ORVO_RECORD where " + OwnRecords(), *q);
      for (q->First(); !q->Eof(); q->Next())
        if (RecordFromRow(*q).BackupRecord()) ++added;
      q->Close();
    }
    transaction.Commit();
  } catch (const db::Error& e) {
    throw TBackupFailed(std::string("The backup of the records was not made: ") + e.what(), e.Code(), e.Cause());
  } catch (const std::exception& e) {
    throw TBackupFailed(std::string("The backup of the records was not made: ") + e.what());
  }
  return added;
}

}  // namespace orvo
