#pragma once
// What an engine behind db::Connection and db::Query provides, for the
// layer's own files only. Two engines stand behind it: the key-protected
// local file (SQLCipher, Connection.cpp and SqliteCursor.cpp) and a
// PostgreSQL server (ServerBackend.cpp). Everything a caller sees (lazy
// fetching, the count when first asked, the current row, watchers) is kept
// once, in Query.cpp, over these few operations.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "db/RowStore.h"

struct sqlite3;

namespace orvo::db {

// The rows of one open statement, fetched in steps. Destroying it gives up
// whatever the engine holds for the statement.
class RowCursor {
 public:
  virtual ~RowCursor() = default;

  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<ColumnKind>& Kinds() const { return kinds_; }

  // Adds up to n rows to store. False once the statement has no more rows;
  // the cursor is finished then. Throws Error naming the statement; the
  // cursor is finished then too.
  virtual bool Fetch(RowStore& store, std::int64_t n) = 0;

  // How many rows the statement has, counted now (the cursor may be part
  // way through them). statement is its text without the closing blanks and
  // semicolons.
  virtual std::int64_t Count(const std::string& statement) = 0;

 protected:
  std::vector<std::string> names_;
  std::vector<ColumnKind> kinds_;
};

struct Connection::Backend {
  virtual ~Backend() = default;

  virtual SqlDialect Dialect() const = 0;
  // The file's path, or the server's connection text without any password.
  virtual const std::string& Name() const = 0;

  virtual void Execute(const std::string& sql) = 0;
  virtual std::int64_t ExecuteOne(const std::string& sql) = 0;
  virtual void Begin(Durability durability) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;

  // Opens exactly one statement that returns rows, with its first rows not
  // yet fetched. Anything else (no statement, a second one, a statement
  // without rows) is refused before it runs. statement := the statement's
  // own text, for messages and counting.
  virtual std::unique_ptr<RowCursor> Open(const std::string& sql, std::string& statement) = 0;
};

// The statement without the blanks and semicolons that may close it, so that
// it can stand inside parentheses.
std::string WithoutEnd(std::string_view statement);

// "<text> in statement: <sql>".
std::string StatementMessage(std::string_view text, std::string_view sql);

// What the engines' codes mean to the program: SQLite's (extended) result
// code, the server's SQLSTATE.
ErrorCause SqliteCause(int code);
ErrorCause ServerCause(std::string_view sqlstate);

// The count of a statement as a subquery: the newlines keep a closing
// comment from swallowing the parenthesis, and the subquery has a name, as
// a server wants.
std::string CountStatement(const std::string& statement);

// The SQLCipher engine's cursor over one prepared statement (SqliteCursor.cpp).
std::unique_ptr<RowCursor> OpenSqliteCursor(sqlite3* db, const std::string& sql, std::string& statement);

}  // namespace orvo::db
