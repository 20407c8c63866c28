#pragma once
// The database layer: one connection to a database, and queries that keep
// their SQL text. Shared by the program and the report library. Plain C++:
// nothing of an engine shows through this interface. Two engines stand
// behind it: a key-protected local file (SQLCipher), the default, and a
// PostgreSQL server that several PCs of a site share.
//
// Errors are thrown as orvo::db::Error; the message names the statement, the
// file or the server and carries the engine's own text, and the error keeps
// the engine's own code and what the program makes of it (its cause). The
// key or password never appears in a message.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvo::db {

// Why the engine refused, as far as a caller acts on it or tells the user.
enum class ErrorCause {
  Other,
  DiskFull,    // no room left for the database
  Busy,        // another program holds what the statement needs
  UniqueKey,   // the row is there already under a unique key
  ServerLost,  // the connection to the database server broke
  ReadOnly,    // the database may not be written to
  Access,      // the key or password was not accepted
};

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what, std::string code = {}, ErrorCause cause = ErrorCause::Other)
      : std::runtime_error(what), code_(std::move(code)), cause_(cause) {}

  // The engine's own code: SQLite's extended result code in decimal
  // ("13", "2067"), or the server's SQLSTATE ("53100", "23505"); empty for
  // an error of this layer or one without a code (a broken connection).
  const std::string& Code() const { return code_; }
  ErrorCause Cause() const { return cause_; }

 private:
  std::string code_;
  ErrorCause cause_;
};

// A cause as a short English text for the user ("the disk is full"); empty
// for Other. The program's language files translate it.
const char* CauseText(ErrorCause cause);

// How a column's values are to be understood, from the column's declared
// type in the schema: INTEGER, REAL, TEXT, DATETIME (text
// 'yyyy-MM-dd HH:mm:ss') or BOOLEAN (0 or 1). Expressions without a declared
// type report Unknown and are read by their stored values.
enum class ColumnKind { Unknown, Integer, Real, Text, DateTime, Boolean };

// One field. Null, a whole number, a real number or a text.
class Value {
 public:
  Value() = default;
  explicit Value(std::int64_t v) : v_(v) {}
  explicit Value(double v) : v_(v) {}
  explicit Value(std::string v) : v_(std::move(v)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsInteger() const { return std::holds_alternative<std::int64_t>(v_); }
  bool IsReal() const { return std::holds_alternative<double>(v_); }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }

  // Conversions as a list shows them: null gives 0 or an empty text; a text
  // that is not a number gives 0 from AsInteger.
  std::int64_t AsInteger() const;
  double AsReal() const;
  std::string AsText() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, std::int64_t, double, std::string> v_;
};

class Query;

// The SQL an engine speaks. The program writes one SQL for both; the few
// places where they differ ask the connection which it is.
enum class SqlDialect { SQLite, PostgreSQL };

class Connection {
 public:
  // Opens an existing database file with its key. A missing file, a file
  // that is not a database, or a wrong key throws Error (the key is checked
  // by a first statement run right after keying).
  static std::unique_ptr<Connection> Open(const std::string& path, const std::string& key);
  // Creates a new, empty database file keyed with key. Throws when the file
  // exists.
  static std::unique_ptr<Connection> Create(const std::string& path, const std::string& key);
  // Connects to a PostgreSQL server. server is a libpq connection string or
  // URI; password, when given, is used in place of one from libpq's own
  // sources (PGPASSWORD, ~/.pgpass, the service file). applicationName is
  // what the server lists the connection as. Throws Error with the server's
  // reason; neither the password nor the text of server shows in it
  // unmasked.
  static std::unique_ptr<Connection> OpenServer(const std::string& server, const std::string* password,
                                                const std::string& applicationName);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one or more statements that return no rows (a schema, a script of
  // the program's own). Throws Error.
  void Execute(const std::string& sql);
  // Runs exactly one statement; text after it other than blanks, comments
  // and semicolons is refused before anything runs. Returns the number of
  // rows the statement changed. Throws Error.
  std::int64_t ExecuteOne(const std::string& sql);

  // One transaction at a time, as the program uses them. A transaction
  // begun Deferred is kept by the engine like any other, but its commit
  // does not wait for the disk: a power cut may take it back, never leaves
  // the database damaged, and the next Synced commit makes it durable with
  // its own. For work that a later commit confirms, and that is simply
  // done again when that commit never came.
  enum class Durability { Synced, Deferred };
  void Begin(Durability durability = Durability::Synced);
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // The file's path, or for a server its connection text with any
  // password masked.
  const std::string& Path() const;
  SqlDialect Dialect() const;

  struct Backend;

 private:
  friend class Query;  // its statements run on the engine's connection
  Backend& backend() { return *backend_; }
  explicit Connection(std::unique_ptr<Backend> backend);
  std::unique_ptr<Backend> backend_;
};

// Begins a transaction and rolls it back on the way out unless Commit ran.
class Transaction {
 public:
  explicit Transaction(Connection& c, Connection::Durability durability = Connection::Durability::Synced);
  ~Transaction();
  void Commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Connection& c_;
  bool done_ = false;
};

// A query on a connection. It keeps its SQL text as lines; the first line is
// what lists re-run and what the report library is handed. An open query has
// a row count and a current row; rows are fetched from the engine as they
// are needed, so a list of a million rows opens without loading them all.
// The connection must outlive its queries.
class Query {
 public:
  explicit Query(Connection& c);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // SQL text. Changing it closes an open query.
  void SetSql(const std::string& statement);  // the statement becomes the only line
  void ClearSql();
  const std::vector<std::string>& SqlLines() const;
  std::string FirstLine() const;  // empty when there is no line

  // Opens the statement (all lines joined by blanks): one statement that
  // returns rows. Throws Error; the query is then closed. Opening fetches
  // the first rows only; the rest are read when asked for, so a change made
  // meanwhile on the same connection may show in them. Until every row is
  // fetched (or Close) the query keeps a read lock on the file, or on a
  // server an open cursor in a read-only transaction of its own.
  void Open();
  void Close();
  bool IsOpen() const;

  // Only while open. The number of rows is counted when it is first asked
  // for (or known once every row is fetched), then kept: the rows there
  // were then, however many the engine delivers.
  std::int64_t RowCount() const;
  // The number of rows if it is known already, without counting; 0 when
  // closed.
  std::optional<std::int64_t> KnownRowCount() const;
  // Whether there is a row, without counting them all.
  bool HasRows() const;
  // Whether the query has this row, fetching as far as it but without
  // counting: a reader that walks every row need not wait for a count.
  // Once counted, the rows are those counted.
  bool HasRow(std::int64_t row) const;
  // Adds the rows of another statement with the same columns after the
  // list's own (all of which are fetched first): a list that grows without
  // being opened and counted again. The SQL text stays the list's own.
  // Throws Error.
  void AppendRows(const std::string& sql);
  int ColumnCount() const;
  const std::string& ColumnName(int column) const;
  ColumnKind Kind(int column) const;
  int FindColumn(const std::string& name) const;  // without regard to case; -1 when absent
  // Throws Error for a row or column out of range, and for an engine error
  // while fetching (naming the statement). A row that the engine did not
  // deliver (the table shrank after opening, or fetching failed) reads as
  // null.
  Value At(std::int64_t row, int column) const;

  // Current row: -1 when the query is empty.
  std::int64_t CurrentRow() const;
  void SetCurrentRow(std::int64_t row);  // clamped to the rows there are
  void First();
  void Next();
  void Last();
  bool Eof() const;  // past the last row (Next from the last row, or empty)
  // A field of the current row by column name, without regard to case.
  // Throws Error naming the field when the query has no such column.
  Value Field(const std::string& name) const;

  // Watchers are told when the data changed: opened, closed, or the current
  // row moved. The returned id removes the watcher again.
  using Watcher = std::function<void()>;
  int AddWatcher(Watcher w);
  void RemoveWatcher(int id);

  // The same, telling what changed. Closing comes while the rows are still
  // there (a grid starts its reset), Closed once they are gone; opening a
  // query that is open tells Closing, Closed, then Opened. RowsAppended
  // comes once AppendRows added rows at the end.
  enum class Change { Opened, Closing, Closed, RowMoved, RowsAppended };
  using ChangeWatcher = std::function<void(Change)>;
  int AddChangeWatcher(ChangeWatcher w);

  // How many rows have been fetched from the engine so far (while open).
  std::int64_t FetchedRowCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A server's connection text with any password in it masked, fit to show.
std::string MaskedServerText(const std::string& server);

// Quotes a text for a statement: single quotes around it, every inner single
// quote doubled. This is the only way a text enters a statement.
std::string QuoteText(std::string_view text);

}  // namespace orvo::db
