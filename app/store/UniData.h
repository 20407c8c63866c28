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
  // file. When the database cannot be opened it returns null, with the
  // reason in *failure when asked for (the database's own words, never the
  // key); the program then shows "DB connected fail" and ends.
  static std::unique_ptr<TData> Create(std::string* failure = nullptr);
  ~TData();
  TData(const TData&) = delete;
  TData& operator=(const TData&) = delete;

  db::Connection& ADOConn() { return *conn_; }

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
  explicit TData(std::unique_ptr<db::Connection> conn);

  std::unique_ptr<db::Connection> conn_;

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
// A date-time literal: the quoted text 'yyyy-MM-dd HH:mm:ss'.
std::string SQLDateTime(const QDateTime& value);

// Two decimal digits with a leading zero for 0 to 99 ("05", "59"); the two
// rules differ above 99 and are kept as their users know them.
struct TwoDigits {
  // Characters 2 and 3 of the decimal text of (n + 100) mod 256: used when
  // the period windows show a period read from the lock.
  static std::string ForPeriodWindows(std::uint8_t n);
  // Characters 2 and 3 of the decimal text of n + 100: used when the period
  // store builds period texts.
  static std::string ForPeriodStore(std::uint8_t n);
};

// Whether a period's start and end are in time order. Only the time of day
// counts: a start or end of 00:00:00, or an end in hour 00, is always in
// order; otherwise the start must be earlier than the end.
bool PeriodInOrder(const QTime& start, const QTime& end);
bool PeriodInOrder(const QDateTime& start, const QDateTime& end);

}  // namespace orvo
