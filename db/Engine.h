#pragma once
// The engine behind the database layer, for the layer's own files only:
// SQLCipher's C API, every return code checked in one place (Check), and
// RAII handles for connections and statements.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "db/Backend.h"
#include "db/Database.h"

namespace orvo::db::engine {

// What a failing call was working on; the message names it.
enum class Subject {
  Statement,  // "<engine text> in statement: <sql>"
  File,       // "Cannot open database "<path>": <engine text>"
};

// Throws Error for every code but SQLITE_OK, SQLITE_ROW and SQLITE_DONE, and
// returns the code otherwise. db may be null (before a connection exists).
int Check(sqlite3* db, int rc, Subject subject, std::string_view name);

// "<text> in statement: <sql>", for the layer's own refusals.
using db::StatementMessage;

struct HandleCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, HandleCloser>;

// One prepared statement. A text of blanks and comments prepares to no
// statement (IsEmpty), which steps as done at once.
class Statement {
 public:
  // Prepares the first statement of sql; Rest() is the text after it.
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool IsEmpty() const { return stmt_ == nullptr; }
  // The statement's own text, and the text after it (a view into the text
  // given to the constructor).
  const std::string& Text() const { return text_; }
  std::string_view Rest() const { return rest_; }

  // True with a row, false when done. Throws Error naming the statement, or
  // the given text in its place (a statement built around another one).
  bool Step();
  bool Step(std::string_view nameInMessage);

  sqlite3_stmt* get() const { return stmt_; }
  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string text_;
  std::string_view rest_;
};

// One statement is run where one is asked for: a second one after it is
// refused (Error naming the whole text) rather than run or silently dropped.
// Blanks, comments and semicolons may follow.
void RequireNothingAfter(sqlite3* db, std::string_view rest, std::string_view sql);

}  // namespace orvo::db::engine

