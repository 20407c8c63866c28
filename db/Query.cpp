#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "db/Backend.h"
#include "db/Database.h"
#include "db/RowStore.h"

namespace orvo::db {

namespace {

// Rows are fetched in steps of this many, so a grid painting row after row
// does not go to the engine once per row.
constexpr std::int64_t kFetchStep = 256;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

struct Query::Impl {
  explicit Impl(Connection& c) : connection(c) {}

  Connection& connection;
  std::vector<std::string> lines;

  // While open.
  bool open = false;
  std::string statement;              // the statement as opened
  std::unique_ptr<RowCursor> cursor;  // gone once every row is fetched
  std::vector<std::string> names;
  std::vector<ColumnKind> kinds;
  // The rows there are: unknown (-1) until counted, or until the cursor
  // came to its end.
  std::int64_t rowCount = -1;
  std::unique_ptr<RowStore> rows;
  std::int64_t current = -1;
  bool eof = true;

  std::vector<std::pair<int, ChangeWatcher>> watchers;
  int nextWatcherId = 1;

  Connection::Backend& backend() const { return connection.backend(); }

  void Notify(Change change) const {
    const auto copy = watchers;  // a watcher may remove itself
    for (const auto& [id, watcher] : copy) watcher(change);
  }

  void RequireOpen() const {
    if (!open) throw Error("The query is not open");
  }

  std::int64_t Count() {
    if (rowCount < 0) rowCount = std::max(cursor ? cursor->Count(statement) : 0, rows->Size());
    return rowCount;
  }

  // Whether the statement has this row (fetching as far as it).
  bool HasRow(std::int64_t row) {
    if (row < 0) return false;
    if (rowCount >= 0) return row < rowCount;
    if (row >= rows->Size()) FetchThrough(row);
    return row < rows->Size();
  }

  void MoveTo(std::int64_t row, bool pastEnd) {
    const std::int64_t before = current;
    current = row;
    eof = row < 0 || pastEnd;
    if (current != before) Notify(Change::RowMoved);
  }

  // Fetches rows in steps until row is held or the cursor ends; a cursor at
  // its end settles the count when it was not known.
  void FetchThrough(std::int64_t row) {
    std::int64_t target = (row / kFetchStep + 1) * kFetchStep;
    if (rowCount >= 0) target = std::min(rowCount, target);
    while (cursor && rows->Size() < target) {
      bool more = false;
      try {
        more = cursor->Fetch(*rows, target - rows->Size());
      } catch (const Error&) {
        // The rows not fetched by now stay missing; they are never read
        // over again from the start.
        cursor.reset();
        if (rowCount < 0) rowCount = rows->Size();
        throw;
      }
      if (!more) {
        cursor.reset();  // the engine has no more rows (fewer than counted, maybe)
        if (rowCount < 0) rowCount = rows->Size();
        break;
      }
    }
    // Finishing the statement once every counted row is held gives up what
    // the engine holds for it (a read lock on the file, a server's cursor).
    if (cursor && rowCount >= 0 && rows->Size() >= rowCount) cursor.reset();
  }
};

Query::Query(Connection& c) : impl_(std::make_unique<Impl>(c)) {}

Query::~Query() = default;

void Query::SetSql(const std::string& statement) {
  Close();
  impl_->lines.assign(1, statement);
}

void Query::ClearSql() {
  Close();
  impl_->lines.clear();
}

const std::vector<std::string>& Query::SqlLines() const { return impl_->lines; }

std::string Query::FirstLine() const { return impl_->lines.empty() ? std::string() : impl_->lines.front(); }

void Query::Open() {
  Close();
  Impl& d = *impl_;
  if (d.lines.empty()) throw Error("No statement to open");
  std::string sql;
  for (const auto& line : d.lines) {
    if (!sql.empty()) sql += ' ';
    sql += line;
  }

  std::string statement;
  auto cursor = d.backend().Open(sql, statement);
  const int columns = static_cast<int>(cursor->Names().size());
  d.statement = std::move(statement);
  d.names = cursor->Names();
  d.kinds = cursor->Kinds();
  d.cursor = std::move(cursor);
  d.rowCount = -1;
  d.rows = std::make_unique<RowStore>(columns);
  try {
    d.FetchThrough(0);  // the first rows, and whether there is any
  } catch (...) {
    d.cursor.reset();
    d.rows.reset();
    throw;
  }
  d.current = d.rows->Size() > 0 ? 0 : -1;
  d.eof = d.rows->Size() == 0;
  d.open = true;
  d.Notify(Change::Opened);
}

void Query::Close() {
  Impl& d = *impl_;
  if (!d.open) return;
  d.Notify(Change::Closing);
  d.open = false;
  d.cursor.reset();
  d.rows.reset();
  d.names.clear();
  d.kinds.clear();
  d.statement.clear();
  d.rowCount = -1;
  d.current = -1;
  d.eof = true;
  d.Notify(Change::Closed);
}

bool Query::IsOpen() const { return impl_->open; }

std::int64_t Query::RowCount() const { return impl_->open ? impl_->Count() : 0; }

std::optional<std::int64_t> Query::KnownRowCount() const {
  if (!impl_->open) return 0;
  if (impl_->rowCount < 0) return std::nullopt;
  return impl_->rowCount;
}

bool Query::HasRows() const { return impl_->open && impl_->HasRow(0); }

bool Query::HasRow(std::int64_t row) const { return impl_->open && impl_->HasRow(row); }

void Query::AppendRows(const std::string& sql) {
  Impl& d = *impl_;
  d.RequireOpen();
  // The rows of the statement itself come first.
  while (d.cursor) d.FetchThrough(d.rows->Size());
  d.Count();
  std::string statement;
  const auto more = d.backend().Open(sql, statement);
  const int columns = static_cast<int>(d.names.size());
  if (static_cast<int>(more->Names().size()) != columns)
    throw Error(StatementMessage("the rows to add have other columns than the list", sql));
  const std::int64_t before = d.rows->Size();
  while (more->Fetch(*d.rows, kFetchStep)) {
  }
  const std::int64_t added = d.rows->Size() - before;
  if (added == 0) return;
  const bool wasEmpty = d.rowCount == 0;
  d.rowCount += added;
  d.Notify(Change::RowsAppended);
  if (wasEmpty) d.MoveTo(0, false);
}

int Query::ColumnCount() const { return static_cast<int>(impl_->names.size()); }

const std::string& Query::ColumnName(int column) const {
  if (column < 0 || column >= ColumnCount()) throw Error("No column " + std::to_string(column));
  return impl_->names[static_cast<std::size_t>(column)];
}

ColumnKind Query::Kind(int column) const {
  if (column < 0 || column >= ColumnCount()) throw Error("No column " + std::to_string(column));
  return impl_->kinds[static_cast<std::size_t>(column)];
}

int Query::FindColumn(const std::string& name) const {
  const auto& names = impl_->names;
  for (std::size_t c = 0; c < names.size(); ++c)
    if (SameName(names[c], name)) return static_cast<int>(c);
  return -1;
}

Value Query::At(std::int64_t row, int column) const {
  Impl& d = *impl_;
  d.RequireOpen();
  if (row >= 0 && row < d.rows->Size() && column >= 0 && column < ColumnCount())
    return d.rows->Get(row, column);
  if (row < 0 || !d.HasRow(row) || column < 0 || column >= ColumnCount())
    throw Error("No row " + std::to_string(row) + ", column " + std::to_string(column) +
                " in statement: " + d.statement);
  if (row >= d.rows->Size()) d.FetchThrough(row);
  if (row >= d.rows->Size()) return Value();  // counted, but not delivered
  return d.rows->Get(row, column);
}

std::int64_t Query::CurrentRow() const { return impl_->current; }

void Query::SetCurrentRow(std::int64_t row) {
  Impl& d = *impl_;
  d.RequireOpen();
  if (!d.HasRow(0)) return d.MoveTo(-1, false);
  if (row < 0) row = 0;
  if (!d.HasRow(row)) row = d.Count() - 1;
  d.MoveTo(row, false);
}

void Query::First() {
  Impl& d = *impl_;
  d.RequireOpen();
  d.MoveTo(d.HasRow(0) ? 0 : -1, false);
}

void Query::Next() {
  Impl& d = *impl_;
  d.RequireOpen();
  if (d.current < 0) return d.MoveTo(-1, true);
  const bool atLast = !d.HasRow(d.current + 1);
  d.MoveTo(atLast ? d.current : d.current + 1, atLast);
}

void Query::Last() {
  Impl& d = *impl_;
  d.RequireOpen();
  d.MoveTo(d.Count() - 1, false);
}

bool Query::Eof() const { return impl_->eof; }

Value Query::Field(const std::string& name) const {
  Impl& d = *impl_;
  d.RequireOpen();
  const int column = FindColumn(name);
  if (column < 0) throw Error(StatementMessage("no field \"" + name + "\"", d.statement));
  if (d.current < 0) return Value();
  return At(d.current, column);
}

int Query::AddWatcher(Watcher w) {
  return AddChangeWatcher([w = std::move(w)](Change) { w(); });
}

int Query::AddChangeWatcher(ChangeWatcher w) {
  const int id = impl_->nextWatcherId++;
  impl_->watchers.emplace_back(id, std::move(w));
  return id;
}

void Query::RemoveWatcher(int id) {
  auto& watchers = impl_->watchers;
  watchers.erase(std::remove_if(watchers.begin(), watchers.end(),
                                [id](const auto& entry) { return entry.first == id; }),
                 watchers.end());
}

std::int64_t Query::FetchedRowCount() const { return impl_->rows ? impl_->rows->Size() : 0; }

}  // namespace orvo::db
