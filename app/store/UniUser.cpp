/*
 * Keeps the table ORVO_USERINFO in step with the users registered in the lock, and builds the SQL
 * for its lists. ReadBlock asks the open link for one block, reads the exchange file's number,
 * limit code and type for each user, and passes each user through SyncUser inside one transaction.
 * CanDeleteUser first clears the present marks of limited users, then rescans the lock's first two
 * blocks, so that only users the lock still lists count as present. Statements are built by
 * joining integers with texts quoted by QuoteText.
 */
#include "app/store/UniUser.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "app/store/Language.h"
#include "app/store/LockGate.h"
#include "app/store/Settings.h"
#include "app/store/UniData.h"
#include "common/ExchangeFile.h"

namespace orvo {
namespace {

constexpr const char* kExchangeFile = "x12.xml";
// One block of the exchange file holds up to 50 users with 3 values each: the user number, the
// limit code and the user type, in that order.
constexpr std::size_t kUsersPerBlock = 50;
constexpr std::size_t kValuesPerUser = 3;
// The lock's first two blocks, which the delete rule reads.
constexpr std::uint16_t kFirstBlock = 0;
// The second block starts at 50 because a block holds 50 users.
constexpr std::uint16_t kSecondBlock = 50;

// A decimal integer with nothing around it, as the library writes them, in
// the range of the lock's field.
std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t largest) {
  const auto value = ParseExchangeInteger(text);
  // Negative values and values above the field's range are rejected. For example, "256" with
  // largest 0xFF gives nothing.
  if (!value || *value < 0 || *value > largest) return std::nullopt;
  return value;
}

std::int64_t ValueOf(const std::string& text, std::int64_t largest, const char* what, std::size_t entry) {
  const auto value = ParseInteger(text, largest);
  if (!value) {
    // entry counts from 0 but the message counts from 1, so entry 0 reads "user 1".
    throw std::runtime_error(std::string(kExchangeFile) + ": user " + std::to_string(entry + 1) + " has the " +
                             what + " \"" + text + "\", which is not valid");
  }
  return *value;
}

std::string Number(std::int64_t n) { return std::to_string(n); }
std::string Quoted(const QString& text) { return QuoteText(text.toStdString()); }
QString Text(const db::Value& v) { return QString::fromStdString(v.AsText()); }

// The name column of the lookup tables in the current language.
std::string NameColumn() { return LanguageChoice == 0 ? "type_chs" : "type_eng"; }

}  // namespace

std::uint16_t StoredUserNumber(std::uint16_t lockNumber) {
  // With the shift on, the lock's number 4 is stored as 5; LockUserNumber turns 5 back into 4.
  return ShiftUserNumbers ? static_cast<std::uint16_t>(lockNumber + 1) : lockNumber;
}

std::uint16_t LockUserNumber(std::uint16_t storedNumber) {
  return ShiftUserNumbers ? static_cast<std::uint16_t>(storedNumber - 1) : storedNumber;
}

// SyncUser sets the mark again on each user the lock lists.
void TUser::UnmarkAllUsers() { Data().ExecuteSQL("update ORVO_USERINFO set thetime=0"); }

bool TUser::UserExists() {
  const auto q = Data().NewQuery();
  Data().OpenQuery("select userId from ORVO_USERINFO where userName=" + Number(userName), *q);
  return q->RowCount() > 0;
}

void TUser::LoadUser() {
  const auto q = Data().NewQuery();
  Data().OpenQuery("select * from ORVO_USERINFO where userName=" + Number(userName), *q);
  // Without a row the fields keep what the caller set.
  if (q->RowCount() == 0) return;
  q->First();
  userId = static_cast<std::uint16_t>(q->Field("userId").AsInteger());
  realName = Text(q->Field("realName"));
  userSex = Text(q->Field("userSex"));
  psd = static_cast<std::uint32_t>(q->Field("psd").AsInteger());
  fingerMark = Text(q->Field("fingerMark"));
  userType = static_cast<std::uint8_t>(q->Field("userType").AsInteger());
}

namespace {

// The row number a new row takes: the largest plus 1.
std::uint16_t NextRowNumber() {
  // Row numbers are 16 bits. A largest userId of 41 gives 42.
  const auto q = Data().NewQuery();
  Data().OpenQuery("select Max(userId) from ORVO_USERINFO", *q);
  // An empty table's maximum is null, which counts as 0.
  return q->RowCount() == 0 ? 1 : static_cast<std::uint16_t>(q->At(0, 0).AsInteger() + 1);
}

std::string InsertStatement(const TUser& u) {
  return "insert into ORVO_USERINFO(userid,userName,realName,userSex,psd,fingerMark,thetime,userType,limited) "
         "values(" +
         Number(u.userId) + "," + Number(u.userName) + "," + Quoted(u.realName) + "," + Quoted(u.userSex) + "," +
         Number(u.psd) + "," + Quoted(u.fingerMark) + "," + (u.thetime ? "1" : "0") + "," + Number(u.userType) +
         "," + Number(u.limited) + ")";
}

}  // namespace

std::uint16_t TUser::InsertUser() {
  // For an existing user the lock number comes back, not the row number, and the loaded row
  // replaces the caller's fields.
  if (UserExists()) {
    LoadUser();
    return userName;
  }
  userId = NextRowNumber();
  Data().ExecuteSQL(InsertStatement(*this));
  return userId;
}

void TUser::AddUser() {
  db::Connection& connection = Data().ADOConn();
  // Reading the next row number and inserting happen in one transaction. When ExecuteOne throws,
  // Commit is skipped and nothing stays.
  db::Transaction transaction(connection);
  userId = NextRowNumber();
  thetime = true;
  connection.ExecuteOne(InsertStatement(*this));
  transaction.Commit();
}

std::uint16_t TUser::AddUnnamedUser() {
  // These defaults are only written for a new row; for an existing user, InsertUser's LoadUser
  // overwrites them.
  realName = QStringLiteral("N");
  userSex.clear();
  psd = 0;
  fingerMark.clear();
  const std::uint16_t result = InsertUser();
  // InsertUser does not touch an existing row's mark, so the mark is set here in every case.
  Data().ExecuteSQL("update ORVO_USERINFO set thetime=1 where userName=" + Number(userName));
  return result;
}

void TUser::SyncUser() {
  // The mark is set first so that InsertStatement writes 1 for a user added unnamed.
  thetime = true;
  if (UserExists()) {
    Data().ExecuteSQL("update ORVO_USERINFO set thetime=1,usertype=" + Number(userType) +
                      ",limited=" + Number(limited) + " where userName=" + Number(userName));
  } else {
    AddUnnamedUser();
  }
}

bool TUser::UpdateUser() {
  // The count of changed rows is 0 when no row holds userName, which gives false.
  return Data().ADOConn().ExecuteOne("update ORVO_USERINFO set realName=" + Quoted(realName) + ",userSex=" +
                                     Quoted(userSex) + ",userType=" + Number(userType) +
                                     ",limited=" + Number(limited) + " where userName=" + Number(userName)) > 0;
}

std::uint16_t TUser::NextUserNumber() {
  const auto q = Data().NewQuery();
  Data().OpenQuery("select Max(userName) from ORVO_USERINFO", *q);
  // An empty table gives 1; a largest number of 12 gives 13.
  if (q->RowCount() == 0) return 1;
  return static_cast<std::uint16_t>(q->At(0, 0).AsInteger() + 1);
}

bool TUser::DeleteUserRow() {
  return Data().ExecuteSQL("Delete from ORVO_USERINFO where userName=" + Number(userName));
}

bool TUser::DeleteAllUsers() { return Data().ExecuteSQL("Delete from ORVO_USERINFO"); }

DeviceStatus TUser::DeleteUser() {
  // Rolled back on every way out but the lock's confirmation.
  db::Transaction transaction(Data().ADOConn());
  // When the row cannot be deleted, the lock is never asked.
  if (!DeleteUserRow()) return kStatusFail;
  TLinkSession link;
  if (!link.Connected()) return kStatusConnectionFailed;
  // The lock knows the user by the number it gave.
  const DeviceStatus status = link.DeleteReg(LockUserNumber(userName), userType);
  if (status == kStatusSuccess) transaction.Commit();
  return status;
}

bool TUser::CanDeleteUser(std::uint16_t n) {
  // Only users with a limit code above 0 lose their mark here. The rescan below marks again those
  // the lock still lists.
  Data().ExecuteSQL("Update ORVO_USERINFO set thetime=0 where thetime=1 and limited>0");
  {
    TLinkSession link;
    // When the lock cannot be reached, the rule is not applied and deletion is allowed.
    if (!link.Connected()) return true;
    if (RescanUserBlock(link, kFirstBlock) != kStatusSuccess) return true;
    RescanUserBlock(link, kSecondBlock);  // its answer does not matter
  }

  const std::string user = Number(n);
  const auto q = Data().NewQuery();
  OpenUserList("ORVO_USERINFO.userName=" + user, *q, 0);
  // A number without a row counts as limit code 0.
  if (q->RowCount() > 0) {
    q->First();
    // Limit codes 2 and above are always deletable.
    if (q->Field("limited").AsInteger() > kLimitAdministrator) return true;
  }
  OpenUserList("ORVO_USERINFO.thetime=1 and ORVO_USERINFO.limited>0 and ORVO_USERINFO.userName<>" + user, *q, 0);
  // No other present user with a limit code above 0, so this user may go.
  if (q->RowCount() == 0) return true;
  OpenUserList("ORVO_USERINFO.thetime=1 and ORVO_USERINFO.limited=" + Number(kLimitAdministrator) +
                   " and ORVO_USERINFO.userName<>" + user,
               *q, 0);
  // Deletion is allowed only when another present administrator remains.
  return q->RowCount() > 0;
}

DeviceStatus TUser::ReadBlock(TLinkSession& link, std::uint16_t first, const std::uint16_t* limit,
                              std::uint16_t* count, std::uint16_t& highest) {
  // Reset first, so that an early return makes ReadUserBlock give next = 1.
  highest = 0;
  DeviceStatus status = link.ReadUserInfo(first);
  if (status != kStatusSuccess) return status;

  std::array<std::string, kValuesPerUser> names;
  std::array<std::string, kUsersPerBlock * kValuesPerUser> values;
  ReadExchangeFile(kExchangeFile, names, values);

  // One transaction per block. On an exception, the users synchronised before it are kept and the
  // exception is passed on.
  db::Transaction transaction(Data().ADOConn());
  try {
    for (std::size_t k = 0; k < kUsersPerBlock; ++k) {
      const std::string* v = &values[k * kValuesPerUser];
      // The users are packed to the front; a user type 0 ends them too.
      if (v[0].empty() || v[2] == "0") break;
      const auto lockNumber = static_cast<std::uint16_t>(ValueOf(v[0], 0xFFFF, "user number", k));
      limited = static_cast<std::uint8_t>(ValueOf(v[1], 0xFF, "limit code", k));
      userType = static_cast<std::uint8_t>(ValueOf(v[2], 0xFF, "user type", k));
      // highest stays in the lock's numbering, so next is a number the lock understands.
      if (lockNumber > highest) highest = lockNumber;
      userName = StoredUserNumber(lockNumber);
      SyncUser();
      // count rises after SyncUser, so the user that passes the limit is stored. For example, with
      // limit 100 and count 100, the count becomes 101 and the user is stored; the block then
      // stops with status 11.
      if (count && ++*count > *limit) {
        status = kStatusNoRecord;
        break;
      }
    }
  } catch (...) {
    KeepWhatWasStored(transaction);
    throw;
  }
  transaction.Commit();
  return status;
}

DeviceStatus TUser::ReadUserBlock(TLinkSession& link, std::uint16_t first, std::uint16_t limit,
                                  std::uint16_t& count, std::uint16_t& next) {
  std::uint16_t highest = 0;
  const DeviceStatus status = ReadBlock(link, first, &limit, &count, highest);
  // The cast keeps next in 16 bits. A block without users gives 0 + 1 = 1.
  next = static_cast<std::uint16_t>(highest + 1);
  return status;
}

DeviceStatus TUser::RescanUserBlock(TLinkSession& link, std::uint16_t first) {
  std::uint16_t highest = 0;
  // The null pointers turn off the limit check in ReadBlock.
  return ReadBlock(link, first, nullptr, nullptr, highest);
}

std::optional<std::string> UserQueryCondition(const QString& userId, const QString& name) {
  std::string condition;
  if (!userId.isEmpty()) {
    bool ok = false;
    // The text is parsed and written out again, so only digits reach the SQL.
    const qlonglong n = userId.toLongLong(&ok);
    if (!ok) return std::nullopt;
    condition = " ORVO_USERINFO.username=" + std::to_string(n);
  }
  if (!name.isEmpty()) {
    const std::string like = " " + NameContains("ORVO_USERINFO.realname", name);
    // With both filled in, for example "12" and a name, the two parts are joined with "and".
    condition = condition.empty() ? like : condition + " and " + like;
  }
  return condition;
}

void TUser::OpenUserList(const std::string& condition, db::Query& query, std::uint16_t limit) {
  // An empty condition lists every user.
  const std::string where = condition.empty() ? std::string() : " where " + condition;
  const std::string name = NameColumn();
  std::string sql =
      "select ORVO_USERINFO.userid,ORVO_USERTYPE.typeid,ORVO_USERINFO.userName,ORVO_USERINFO.userSex,"
      "ORVO_USERINFO.limited,ORVO_LIMITED." +
      name + " as limitedstring,ORVO_USERINFO.realname,ORVO_USERTYPE.typeid,ORVO_USERTYPE." + name +
      " as usertype from (ORVO_USERINFO left join ORVO_USERTYPE on ORVO_USERTYPE.typeid=ORVO_USERINFO.usertype)"
      " left join ORVO_LIMITED on ORVO_LIMITED.limitedid=ORVO_USERINFO.limited " +
      where + " order by ORVO_USERINFO.userName";
  // With limit 0 no limit clause is added, so every row is listed.
  if (limit > 0) sql += " limit " + Number(limit);
  Data().OpenQuery(sql, query);
}

}  // namespace orvo
