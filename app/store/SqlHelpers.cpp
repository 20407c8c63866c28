// The SQL text helpers of the data module.
#include "app/store/UniData.h"

namespace orvo {

std::string SQLDateTime(const QDateTime& value) {
  return "'" + value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() + "'";
}

std::string NameContains(std::string_view column, const QString& part) {
  const std::string pattern = QuoteText(("%" + part + "%").toStdString());
  if (Data().OnServer()) return std::string(column) + " ilike " + pattern + " escape ''";
  return std::string(column) + " like " + pattern;
}

std::string BackupRecordStatement(const std::string& values, const std::string& sameAs) {
  std::string sql = "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType,lockId) select " + values;
  if (Data().OnServer()) return sql + " on conflict do nothing";
  return sql + " where not exists (select 1 from ORVO_BACKUPRECORD where " + sameAs + ")";
}

// The rows are numbered in the order they were downloaded, as one by one
// they would be, and then inserted in the order of the backup's key, so that
// two PCs copying at the same moment take the key's locks in one order and
// never wait for each other in a circle (records without a valid time carry
// their number in the key). Of a record that repeats, the first downloaded
// is kept.
std::string BackupAllStatement(const std::string& station) {
  if (!Data().OnServer()) return {};
  return "insert into ORVO_BACKUPRECORD(rowid,recordNo,userId,opTime,openType,lockId) "
         "select n,recordNo,userId,opTime,openType,lockId from ("
         "select nextval(pg_get_serial_sequence('ORVO_BACKUPRECORD','rowid')) as n,recordNo,userId,opTime,openType,"
         "lockId from (select recordNo,userId,opTime,openType,lockId from ORVO_RECORD where station=" +
         QuoteText(station) +
         " order by rowid) as stored) as numbered "
         "order by lockId,userId,opTime,openType," +
         kBackupKeyRecordNo + ",n on conflict do nothing";
}

void KeepWhatWasStored(db::Transaction& transaction) noexcept {
  try {
    transaction.Commit();
  } catch (...) {
    // The engine ended the transaction itself; the error under way tells
    // the caller what went wrong.
  }
}

namespace {
// Characters 2 and 3 (counted from 1) of a decimal text, as far as it has them.
std::string SecondAndThird(int n) { return std::to_string(n).substr(1, 2); }
}  // namespace

std::string TwoDigits::ByteWrapped(std::uint8_t n) { return SecondAndThird((n + 100) % 256); }

std::string TwoDigits::Plain(std::uint8_t n) { return SecondAndThird(n + 100); }

bool PeriodInOrder(const QTime& start, const QTime& end) {
  const QString format = QStringLiteral("HHmmss");
  const QString s = start.toString(format);
  const QString e = end.toString(format);
  if (s == QLatin1String("000000") || e == QLatin1String("000000")) return true;
  if (end.hour() == 0) return true;
  return s < e;
}

bool PeriodInOrder(const QDateTime& start, const QDateTime& end) {
  return PeriodInOrder(start.time(), end.time());
}

}  // namespace orvo
