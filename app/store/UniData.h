#pragma once
// The data module: the one database connection, the two shared list queries,
// the program's settings and the small SQL helpers every store uses. It is
// the first object the program creates and lives until the program ends.

#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/store/Language.h"
#include "app/store/Settings.h"
#include "db/Database.h"

namespace orvo {

class TData {
 public:
  // Runs the start-up: Orvo.ini, the database connection, the language
  // file. The database is the local file, or the server that Orvo.ini [db]
  // server names. When it cannot be opened it returns null, with the reason
  // in *failure when asked for (the database's own words, never the key or
  // password); the program then shows "DB connected fail" and ends. An
  // Orvo.ini that exists but cannot be read is no database failure: it
  // throws SettingsFileError. A database that opens but refuses what the
  // start writes (the site's first lock, by OpenSiteLocks) throws db::Error
  // with its cause.
  static std::unique_ptr<TData> Create(std::string* failure = nullptr);
  ~TData();
  TData(const TData&) = delete;
  TData& operator=(const TData&) = delete;

  db::Connection& ADOConn() { return *conn_; }
  bool OnServer() const { return conn_->Dialect() == db::SqlDialect::PostgreSQL; }
  // The name under which this PC's downloaded records lie in the working
  // table (Orvo.ini [db] station), so that PCs sharing a server keep theirs
  // apart.
  const std::string& Station() const { return station_; }

  // Runs a statement that returns rows into query; the statement becomes
  // the query's only SQL line. Database errors reach the caller.
  void OpenQuery(const std::string& sql, db::Query& query);
  // Runs one statement that returns no rows; text after it is refused and
  // nothing runs. False on any failure, which is neither shown nor logged:
  // the caller decides whether to report it.
  bool ExecuteSQL(const std::string& sql);
  // A new query on the shared connection.
  std::unique_ptr<db::Query> NewQuery();

 private:
  TData(std::unique_ptr<db::Connection> conn, std::string station);

  std::unique_ptr<db::Connection> conn_;
  std::string station_;

 public:
  db::Query qryUser;      // the user list of the user window
  db::Query qryRecord;    // the record list of the record window
  db::Query qryLanguage;  // controlLanguage, opened once at start
};

// The data module of the running program. Throws std::logic_error when
// there is none.
TData& Data();

// SQL text pieces. User input enters a statement only as an integer or
// through QuoteText.
std::string QuoteText(std::string_view text);
// A date-time literal: the quoted text 'yyyy-MM-dd HH:mm:ss'. Both engines
// take it: the file stores date-times as such texts, a server reads it as a
// timestamp wherever it meets a date-time column.
std::string SQLDateTime(const QDateTime& value);

// The name search: column holds part, without regard to the case of its
// letters, with % and _ in part standing for any text and any character
// (as they always did). A server's like minds case, and takes a backslash
// as an escape character unless told otherwise; this condition behaves on
// both engines as the file's like does.
std::string NameContains(std::string_view column, const QString& part);

// A record into the backup unless the backup holds one with the same lock,
// user, time and open type. values: the five values (recordNo, userId,
// opTime, openType, lockId) as a statement writes them; sameAs: the
// condition that finds an equal backup row. On a server the backup's unique
// key decides (the same test: lock, user, time, open type, and the record
// number between records with an invalid time), so that two PCs adding the
// same record at the same moment store it once.
std::string BackupRecordStatement(const std::string& values, const std::string& sameAs);
// One statement that copies every record of this PC's working table into
// the backup that it does not hold yet, a record that repeats in the
// working table once (the first stored), when the engine can do that
// safely in one statement (a server); empty when the records go one by one.
std::string BackupAllStatement(const std::string& station);
// Commits what a transaction holds when an error ends a block early, so
// that the rows stored before the error stay; the error itself goes on.
void KeepWhatWasStored(db::Transaction& transaction) noexcept;

// The fourth part of the server's backup key: the record number for a record
// with an invalid time, the same constant for every other.
inline constexpr const char* kBackupKeyRecordNo =
    "(case when opTime = '2000-01-01 00:00:00' then recordNo else -1 end)";

// Two decimal digits with a leading zero for 0 to 99 ("05", "59"); the two
// rules differ above 99 and are kept as their users know them.
struct TwoDigits {
  // Characters 2 and 3 of the decimal text of (n + 100) mod 256, the sum
  // kept in a byte (the period windows show a period read from the lock so).
  static std::string ByteWrapped(std::uint8_t n);
  // Characters 2 and 3 of the decimal text of n + 100 (the period store
  // builds its period texts so).
  static std::string Plain(std::uint8_t n);
};

// Whether a period's start and end are in time order. Only the time of day
// counts: a start or end of 00:00:00, or an end in hour 00, is always in
// order; otherwise the start must be earlier than the end.
bool PeriodInOrder(const QTime& start, const QTime& end);
bool PeriodInOrder(const QDateTime& start, const QDateTime& end);

}  // namespace orvo
