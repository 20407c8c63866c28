// The SQLCipher engine's rows: one prepared statement stepped as rows are
// asked for, and the count of a statement when it is first asked for.

#include <cctype>
#include <optional>

#include "db/Backend.h"
#include "db/Engine.h"
#include "db/Ordering.h"

namespace orvo::db {

namespace {

bool Contains(const std::string& upper, std::string_view part) {
  return upper.find(part) != std::string::npos;
}

// The column's kind from its declared type in the schema; an expression
// (max(), a literal) has none.
ColumnKind KindOf(const char* declared) {
  if (!declared) return ColumnKind::Unknown;
  std::string t(declared);
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (Contains(t, "DATE") || Contains(t, "TIME")) return ColumnKind::DateTime;
  if (Contains(t, "BOOL")) return ColumnKind::Boolean;
  if (Contains(t, "INT")) return ColumnKind::Integer;
  if (Contains(t, "CHAR") || Contains(t, "CLOB") || Contains(t, "TEXT")) return ColumnKind::Text;
  if (Contains(t, "REAL") || Contains(t, "FLOA") || Contains(t, "DOUB")) return ColumnKind::Real;
  return ColumnKind::Unknown;
}

// The count of a statement that can stand in a from clause (a pragma can't).
std::optional<std::int64_t> CountAsSubquery(sqlite3* db, const std::string& inner,
                                            const std::string& statement) {
  std::unique_ptr<engine::Statement> counter;
  try {
    counter = std::make_unique<engine::Statement>(db, CountStatement(inner));
  } catch (const Error&) {
    return std::nullopt;
  }
  counter->Step(statement);
  return sqlite3_column_int64(counter->get(), 0);
}

// Without the ordering the engine merges the statement into the count and
// skips what the count does not need.
std::int64_t CountRows(sqlite3* db, const std::string& statement) {
  const std::string unordered = WithoutOrdering(statement);
  if (const auto n = CountAsSubquery(db, unordered, statement)) return *n;
  if (unordered != statement)
    if (const auto n = CountAsSubquery(db, statement, statement)) return *n;
  engine::Statement all(db, statement);
  std::int64_t n = 0;
  while (all.Step()) ++n;
  return n;
}

void AppendRow(RowStore& store, sqlite3_stmt* s, int columns) {
  for (int c = 0; c < columns; ++c) {
    switch (sqlite3_column_type(s, c)) {
      case SQLITE_INTEGER:
        store.AddInteger(sqlite3_column_int64(s, c));
        break;
      case SQLITE_FLOAT:
        store.AddReal(sqlite3_column_double(s, c));
        break;
      case SQLITE_NULL:
        store.AddNull();
        break;
      default: {  // text, or a blob read as its bytes
        const void* data = sqlite3_column_blob(s, c);
        const int size = sqlite3_column_bytes(s, c);
        store.AddText(data ? std::string_view(static_cast<const char*>(data), size) : std::string_view());
      }
    }
  }
  store.EndRow();
}

class SqliteCursor : public RowCursor {
 public:
  SqliteCursor(sqlite3* db, std::unique_ptr<engine::Statement> statement)
      : db_(db), statement_(std::move(statement)) {
    const int columns = sqlite3_column_count(statement_->get());
    for (int c = 0; c < columns; ++c) {
      const char* name = sqlite3_column_name(statement_->get(), c);
      names_.emplace_back(name ? name : "");
      kinds_.push_back(KindOf(sqlite3_column_decltype(statement_->get(), c)));
    }
  }

  bool Fetch(RowStore& store, std::int64_t n) override {
    const int columns = static_cast<int>(names_.size());
    for (std::int64_t i = 0; i < n; ++i) {
      if (!statement_) return false;
      bool row = false;
      try {
        row = statement_->Step();
      } catch (const Error&) {
        // Stepped again, the engine would start over from the first row.
        statement_.reset();
        throw;
      }
      if (!row) {
        // Finishing the statement gives up its read lock on the file.
        statement_.reset();
        return false;
      }
      AppendRow(store, statement_->get(), columns);
    }
    return true;
  }

  std::int64_t Count(const std::string& statement) override { return CountRows(db_, statement); }

 private:
  sqlite3* db_;
  std::unique_ptr<engine::Statement> statement_;
};

}  // namespace

std::unique_ptr<RowCursor> OpenSqliteCursor(sqlite3* db, const std::string& sql, std::string& statement) {
  auto prepared = std::make_unique<engine::Statement>(db, sql);
  if (prepared->IsEmpty()) throw Error(StatementMessage("no statement", sql));
  engine::RequireNothingAfter(db, prepared->Rest(), sql);
  if (sqlite3_column_count(prepared->get()) == 0)
    throw Error(StatementMessage("the statement returns no rows", sql));
  statement = WithoutEnd(prepared->Text());
  return std::make_unique<SqliteCursor>(db, std::move(prepared));
}

}  // namespace orvo::db
