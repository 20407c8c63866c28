// The PostgreSQL engine, over libpq.
//
// How a list is read. A list must open with its first rows at once however
// long it is (a million backup records), and the program goes on using the
// connection while a grid fetches further rows: handlers insert and delete,
// the program's own transactions begin and commit meanwhile. A server keeps
// a lazy cursor only inside a transaction, and a cursor that outlives its
// transaction (WITH HOLD) is read to its end when that transaction commits,
// which is the wait a lazy list avoids. So:
//
//   - Outside a transaction of the program, a list is a cursor in a
//     read-only transaction of its own, on a reading connection of its own:
//     DECLARE, then FETCH in steps as rows are asked for. The program's
//     statements and transactions run on the main connection meanwhile and
//     never wait for a reader (nothing but a schema change does). The
//     transaction sees the rows as they were when the list opened (repeatable
//     read), so that the count, made in it when first asked for, is the count
//     of the rows the cursor delivers. Once the list has been read to its end
//     or closed, the transaction ends and the connection waits, idle, for the
//     next list; a few are kept for lists open at the same time.
//   - Inside a transaction of the program, a list must see that
//     transaction's own changes, so it runs on the main connection and is
//     fetched whole at once (the lists read there are short: one user, a
//     maximum).
//
// Statements inside a transaction. On a server, one failing statement
// spoils the whole transaction; on the local file it fails alone and the
// transaction goes on. Each statement inside a transaction therefore runs
// under a savepoint that is released after it, or rolled back to when it
// fails, so that both engines behave alike.
//
// Several statements that belong together (a savepoint, the statement, its
// release) go to the server in one round trip (libpq's pipeline mode), each
// through the extended protocol, which refuses a text holding more than one
// statement before anything of it runs.

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/Backend.h"
#include "db/Database.h"
#include "db/Ordering.h"

namespace orvo::db {

namespace {

// Rows a reading cursor fetches in one round trip at most, so that reading
// a long list to its end never holds more than this many rows twice.
constexpr std::int64_t kRowsPerFetch = 8192;
// Rows fetched together with the opening of a list: its first screen.
constexpr std::int64_t kFirstRows = 256;
// Reading connections kept idle for the next lists.
constexpr std::size_t kIdleReaders = 3;
// A server that does not answer within this many seconds is reported as
// not reached, unless the connection text asks for another limit.
constexpr const char* kConnectTimeout = "10";
// PostgreSQL 10 brought the identity columns of the schema.
constexpr int kOldestServer = 100000;

constexpr const char* kSavepoint = "SAVEPOINT orvo_statement";
constexpr const char* kRelease = "RELEASE SAVEPOINT orvo_statement";
constexpr const char* kBackOut = "ROLLBACK TO SAVEPOINT orvo_statement; RELEASE SAVEPOINT orvo_statement";

struct ResultClear {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

struct ConnFinish {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnFinish>;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// A secret as libpq may show it: as written, and with its %XX escapes
// decoded.
void AddSecret(std::vector<std::string>* secrets, const std::string& raw) {
  if (!secrets || raw.empty() || raw == "***") return;
  secrets->push_back(raw);
  if (raw.find('%') == std::string::npos) return;
  std::string decoded;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
      decoded += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += raw[i];
    }
  }
  if (decoded != raw && !decoded.empty()) secrets->push_back(decoded);
}

// A URI's password (postgresql://user:password@host/...) and every
// password=... (in a URI's query or a key=value text), masked; the masked
// texts go to `secrets` when given. This reads the text itself rather than
// through libpq, so that it finds the password of a text libpq refuses (and
// whose piece libpq's refusal quotes: "invalid percent-encoded token").
std::string Masked(const std::string& server, std::vector<std::string>* secrets = nullptr) {
  std::string text = server;
  const auto scheme = text.find("://");
  if (scheme != std::string::npos) {
    const auto authority = scheme + 3;
    const auto end = text.find_first_of("/?", authority);
    const auto at = text.rfind('@', end == std::string::npos ? text.size() : end);
    if (at != std::string::npos && at > authority) {
      const auto colon = text.find(':', authority);
      if (colon != std::string::npos && colon < at) {
        AddSecret(secrets, text.substr(colon + 1, at - colon - 1));
        text.replace(colon + 1, at - colon - 1, "***");
      }
    }
  }
  for (std::size_t at = text.find("password"); at != std::string::npos; at = text.find("password", at + 1)) {
    std::size_t v = at + 8;
    while (v < text.size() && text[v] == ' ') ++v;
    if (v >= text.size() || text[v] != '=') continue;
    ++v;
    while (v < text.size() && text[v] == ' ') ++v;
    std::size_t end = v;
    if (end < text.size() && text[end] == '\'') {
      for (++end; end < text.size() && text[end] != '\''; ++end)
        if (text[end] == '\\') ++end;
      if (end < text.size()) ++end;
    } else {
      while (end < text.size() && text[end] != ' ' && text[end] != '&') ++end;
    }
    const std::string value = text.substr(v, end - v);
    AddSecret(secrets, value);
    // A quoted value is also shown without its quotes.
    if (value.size() >= 2 && value.front() == '\'') AddSecret(secrets, value.substr(1, value.size() - 2));
    text.replace(v, end - v, "***");
  }
  return text;
}

// How to reach the server again: the connection's parameters, and the
// secrets that must never show in a message.
struct ServerSettings {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  std::string server;
  std::string masked;
  std::vector<std::string> secrets;

  // A message of libpq or the server, with every secret masked, on one
  // line (libpq gives one line per host it tried).
  std::string Clean(std::string message) const {
    message = Trimmed(std::move(message));
    ReplaceAll(message, server, masked);
    for (const auto& secret : secrets) ReplaceAll(message, secret, "***");
    ReplaceAll(message, "\r", "");
    ReplaceAll(message, "\n", "; ");
    return message;
  }
};

// The text of a failed result: the server's own sentence when there is one
// (without the statement it quotes), else libpq's.
std::string ErrorText(const PGresult* r, PGconn* c) {
  if (r) {
    if (const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) return primary;
    const char* message = PQresultErrorMessage(r);
    if (message && *message) return Trimmed(message);
  }
  return Trimmed(PQerrorMessage(c));
}

// The SQLSTATE of a failed result; empty without one.
std::string SqlState(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return state ? state : "";
}

// The cause of a failed result: the SQLSTATE's, or a lost server when the
// connection broke without one.
ErrorCause Cause(const PGresult* r, PGconn* c) {
  const std::string state = SqlState(r);
  if (state.empty() && PQstatus(c) == CONNECTION_BAD) return ErrorCause::ServerLost;
  return ServerCause(state);
}

ColumnKind KindOf(Oid type) {
  switch (type) {
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
      return ColumnKind::Integer;
    case 700:   // float4
    case 701:   // float8
    case 1700:  // numeric
      return ColumnKind::Real;
    case 25:    // text
    case 1042:  // char(n)
    case 1043:  // varchar
      return ColumnKind::Text;
    case 1082:  // date
    case 1114:  // timestamp
    case 1184:  // timestamptz
      return ColumnKind::DateTime;
    case 16:  // bool
      return ColumnKind::Boolean;
    default:
      return ColumnKind::Unknown;
  }
}

// One field of a result into the row store, as the local file would give
// it: whole numbers as integers, other numbers as reals, the rest as text
// (a date-time as 'yyyy-MM-dd HH:mm:ss', the session's ISO style).
void AddField(RowStore& store, const PGresult* r, int row, int column, Oid type) {
  if (PQgetisnull(r, row, column)) return store.AddNull();
  const char* text = PQgetvalue(r, row, column);
  const int length = PQgetlength(r, row, column);
  const char* end = text + length;
  switch (KindOf(type)) {
    case ColumnKind::Integer: {
      std::int64_t v = 0;
      const auto [stop, ec] = std::from_chars(text, end, v);
      if (ec == std::errc() && stop == end) return store.AddInteger(v);
      break;
    }
    case ColumnKind::Real: {
      double v = 0;
      const auto [stop, ec] = std::from_chars(text, end, v);
      if (ec == std::errc() && stop == end) return store.AddReal(v);
      break;
    }
    case ColumnKind::Boolean:
      return store.AddInteger(length > 0 && text[0] == 't' ? 1 : 0);
    default:
      break;
  }
  store.AddText(std::string_view(text, static_cast<std::size_t>(length)));
}

// One connection to the server.
class Session {
 public:
  explicit Session(const ServerSettings& settings) : settings_(settings) { Connect(); }

  PGconn* get() const { return conn_.get(); }

  // A connection that was lost holds no transaction any more.
  bool InTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_.get());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
  }
  bool Alive() const { return PQstatus(conn_.get()) == CONNECTION_OK; }
  bool Healthy() const {
    return PQstatus(conn_.get()) == CONNECTION_OK && PQpipelineStatus(conn_.get()) == PQ_PIPELINE_OFF &&
           PQtransactionStatus(conn_.get()) == PQTRANS_IDLE;
  }

  // A connection lost outside a transaction (the server restarted) is made
  // again before the next statement; inside one, the transaction is gone
  // and its statements fail.
  void Heal() {
    if (PQstatus(conn_.get()) == CONNECTION_OK && PQpipelineStatus(conn_.get()) == PQ_PIPELINE_OFF) return;
    Connect();
  }

  // Runs our own texts (one or several statements) as one simple query.
  // Throws Error naming subject.
  void Simple(const std::string& sql, std::string_view subject) {
    Result r(PQexec(conn_.get(), sql.c_str()));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
      throw Error(StatementMessage(settings_.Clean(ErrorText(r.get(), conn_.get())), subject), SqlState(r.get()),
                  Cause(r.get(), conn_.get()));
  }

  // The same, for clean-up on a way out: a failure is not reported.
  void Quietly(const char* sql) noexcept { Result(PQexec(conn_.get(), sql)); }

  struct Outcome {
    std::vector<Result> results;  // one per statement that ran
    bool failed = false;
    std::string error;
    std::string code;  // the server's SQLSTATE, when it gave one
    ErrorCause cause = ErrorCause::Other;

    // The failure as the error of the statement `subject`.
    Error Failure(std::string_view subject) const { return Error(StatementMessage(error, subject), code, cause); }
  };

  // Sends the statements in one round trip, each through the extended
  // protocol, and reads their results. The first failure skips the rest.
  Outcome Pipeline(const std::vector<std::string>& statements) {
    Outcome out;
    PGconn* c = conn_.get();
    auto fail = [&](std::string error) {
      out.failed = true;
      out.error = settings_.Clean(std::move(error));
      if (PQstatus(c) == CONNECTION_BAD) out.cause = ErrorCause::ServerLost;
      return std::move(out);
    };
    if (!PQenterPipelineMode(c)) return fail(PQerrorMessage(c));
    for (const auto& statement : statements)
      if (!PQsendQueryParams(c, statement.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0))
        return fail(PQerrorMessage(c));
    if (!PQpipelineSync(c)) return fail(PQerrorMessage(c));
    for (std::size_t i = 0; i < statements.size(); ++i) {
      Result kept;
      bool any = false;
      while (PGresult* raw = PQgetResult(c)) {
        any = true;
        Result r(raw);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_FATAL_ERROR && !out.failed) {
          out.failed = true;
          out.error = settings_.Clean(ErrorText(raw, c));
          out.code = SqlState(raw);
          out.cause = ServerCause(out.code);
        } else if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
          kept = std::move(r);
        }
      }
      if (!any && !out.failed) {  // the connection broke
        out.failed = true;
        out.error = settings_.Clean(PQerrorMessage(c));
        out.cause = ErrorCause::ServerLost;
      }
      if (!out.failed) out.results.push_back(std::move(kept));
    }
    // The end of the round trip, then back to ordinary mode.
    while (PGresult* raw = PQgetResult(c)) {
      const bool sync = PQresultStatus(raw) == PGRES_PIPELINE_SYNC;
      PQclear(raw);
      if (sync) break;
    }
    PQexitPipelineMode(c);
    return out;
  }

 private:
  void Connect() {
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (std::size_t i = 0; i < settings_.keys.size(); ++i) {
      keys.push_back(settings_.keys[i].c_str());
      values.push_back(settings_.values[i].c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    Conn conn(PQconnectdbParams(keys.data(), values.data(), 1));
    if (!conn) throw Error("Cannot reach the database server: out of memory");
    if (PQstatus(conn.get()) != CONNECTION_OK)
      throw Error("Cannot reach the database server " + settings_.masked + ": " +
                  settings_.Clean(PQerrorMessage(conn.get())));
    if (PQserverVersion(conn.get()) < kOldestServer)
      throw Error("The database server " + settings_.masked + " is too old: PostgreSQL 10 or later is needed");
    conn_ = std::move(conn);
    // Date-times read back as 'yyyy-MM-dd HH:mm:ss', as the local file keeps
    // them. Quoted texts must take a backslash as an ordinary character: the
    // program doubles quotes and nothing else.
    Simple("SET DateStyle TO ISO, YMD; SET standard_conforming_strings TO on", "session settings");
    const char* strings = PQparameterStatus(conn_.get(), "standard_conforming_strings");
    if (!strings || std::strcmp(strings, "on") != 0)
      throw Error("The database server " + settings_.masked + " does not take quoted texts as written");
  }

  const ServerSettings& settings_;
  Conn conn_;
};

class ServerBackend;

// A list read on the main connection inside a transaction: every row came
// with the opening.
class WholeCursor : public RowCursor {
 public:
  explicit WholeCursor(Result rows) : rows_(std::move(rows)) {
    const int columns = PQnfields(rows_.get());
    for (int c = 0; c < columns; ++c) {
      names_.emplace_back(PQfname(rows_.get(), c));
      types_.push_back(PQftype(rows_.get(), c));
      kinds_.push_back(KindOf(types_.back()));
    }
  }

  bool Fetch(RowStore& store, std::int64_t n) override {
    const int total = PQntuples(rows_.get());
    const int columns = static_cast<int>(names_.size());
    for (std::int64_t i = 0; i < n && next_ < total; ++i, ++next_) {
      for (int c = 0; c < columns; ++c) AddField(store, rows_.get(), next_, c, types_[static_cast<std::size_t>(c)]);
      store.EndRow();
    }
    return next_ < total;
  }

  std::int64_t Count(const std::string&) override { return PQntuples(rows_.get()); }

 private:
  Result rows_;
  std::vector<Oid> types_;
  int next_ = 0;
};

// A list read lazily, in a transaction of its own on a reading connection
// of its own.
class ReadingCursor : public RowCursor {
 public:
  ReadingCursor(ServerBackend& backend, std::unique_ptr<Session> reader, std::string statement, Result first);
  ~ReadingCursor() override;

  bool Fetch(RowStore& store, std::int64_t n) override;
  std::int64_t Count(const std::string& statement) override;

 private:
  void Finish() noexcept;
  void Serve(RowStore& store, std::int64_t& n);

  ServerBackend& backend_;
  std::unique_ptr<Session> reader_;  // while the transaction is open
  std::string statement_;            // for messages
  Result held_;                      // rows fetched and not yet served
  int heldNext_ = 0;
  std::vector<Oid> types_;
  bool atEnd_ = false;
};

class ServerBackend : public Connection::Backend {
 public:
  explicit ServerBackend(ServerSettings settings) : settings_(std::move(settings)), main_(settings_) {}

  SqlDialect Dialect() const override { return SqlDialect::PostgreSQL; }
  const std::string& Name() const override { return settings_.masked; }

  void Execute(const std::string& sql) override {
    if (!main_.InTransaction()) {
      main_.Heal();
      main_.Simple(sql, sql);
      return;
    }
    main_.Simple(kSavepoint, sql);
    try {
      main_.Simple(sql, sql);
    } catch (const Error&) {
      main_.Quietly(kBackOut);
      throw;
    }
    main_.Simple(kRelease, sql);
  }

  std::int64_t ExecuteOne(const std::string& sql) override {
    const bool guarded = main_.InTransaction();
    if (!guarded) main_.Heal();
    auto out = guarded ? main_.Pipeline({kSavepoint, sql, kRelease}) : main_.Pipeline({sql});
    if (out.failed) {
      if (guarded) main_.Quietly(kBackOut);
      throw out.Failure(sql);
    }
    const char* changed = PQcmdTuples(out.results[guarded ? 1 : 0].get());
    return changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
  }

  // A deferred transaction's commit does not wait for the server's journal
  // to reach the disk: a server crash may take it back but never leaves the
  // database inconsistent, and the next synced commit waits for the journal
  // up to its own end, which holds every commit before it.
  void Begin(Connection::Durability durability) override {
    if (main_.InTransaction()) throw Error("A transaction is open already");
    main_.Heal();
    main_.Simple("BEGIN", "begin");
    if (durability != Connection::Durability::Deferred) return;
    try {
      main_.Simple("SET LOCAL synchronous_commit TO OFF", "begin");
    } catch (...) {
      main_.Quietly("ROLLBACK");
      throw;
    }
  }

  void Commit() override {
    Result r(PQexec(main_.get(), "COMMIT"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw Error(StatementMessage(settings_.Clean(ErrorText(r.get(), main_.get())), "commit"), SqlState(r.get()),
                  Cause(r.get(), main_.get()));
    // A transaction that had failed ends as rolled back, without an error.
    if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
      throw Error("The database server rolled the transaction back instead of committing it");
  }

  void Rollback() override { main_.Simple("ROLLBACK", "rollback"); }

  bool InTransaction() const override { return main_.InTransaction(); }

  std::unique_ptr<RowCursor> Open(const std::string& sql, std::string& statement) override {
    statement = WithoutEnd(FirstStatement(sql));
    if (main_.InTransaction()) {
      const std::string name = "orvo_list_" + std::to_string(nextCursor_++);
      const std::string declare = "DECLARE " + name + " NO SCROLL CURSOR FOR " + sql;
      auto out = main_.Pipeline({kSavepoint, declare, "FETCH ALL FROM " + name, "CLOSE " + name, kRelease});
      if (out.failed) {
        main_.Quietly(kBackOut);
        throw out.Failure(sql);
      }
      return std::make_unique<WholeCursor>(std::move(out.results[2]));
    }

    const std::vector<std::string> steps = {"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY",
                                            "DECLARE orvo_list NO SCROLL CURSOR FOR " + sql,
                                            "FETCH " + std::to_string(kFirstRows) + " FROM orvo_list"};
    auto reader = TakeReader();
    auto out = reader->Pipeline(steps);
    if (out.failed && !reader->Alive()) {
      // An idle connection that the server dropped meanwhile (it restarted):
      // reading changes nothing, so it is tried once more on a new one.
      reader = std::make_unique<Session>(settings_);
      out = reader->Pipeline(steps);
    }
    if (out.failed) {
      reader->Quietly("ROLLBACK");
      GiveBack(std::move(reader));
      throw out.Failure(sql);
    }
    return std::make_unique<ReadingCursor>(*this, std::move(reader), statement, std::move(out.results[2]));
  }

  // An idle reading connection, or a new one.
  std::unique_ptr<Session> TakeReader() {
    while (!idleReaders_.empty()) {
      auto reader = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      if (reader->Healthy()) return reader;
    }
    return std::make_unique<Session>(settings_);
  }

  // A reading connection whose transaction has ended waits for the next
  // list, unless enough do.
  void GiveBack(std::unique_ptr<Session> reader) noexcept {
    if (reader->Healthy() && idleReaders_.size() < kIdleReaders) idleReaders_.push_back(std::move(reader));
  }

  const ServerSettings& Settings() const { return settings_; }

 private:
  ServerSettings settings_;
  Session main_;
  std::vector<std::unique_ptr<Session>> idleReaders_;
  int nextCursor_ = 1;
};

ReadingCursor::ReadingCursor(ServerBackend& backend, std::unique_ptr<Session> reader, std::string statement,
                             Result first)
    : backend_(backend), reader_(std::move(reader)), statement_(std::move(statement)), held_(std::move(first)) {
  const int columns = PQnfields(held_.get());
  for (int c = 0; c < columns; ++c) {
    names_.emplace_back(PQfname(held_.get(), c));
    types_.push_back(PQftype(held_.get(), c));
    kinds_.push_back(KindOf(types_.back()));
  }
  atEnd_ = PQntuples(held_.get()) < kFirstRows;
  if (atEnd_) Finish();  // every row came with the opening
}

ReadingCursor::~ReadingCursor() { Finish(); }

// The transaction ends (its cursor with it) and the connection goes back.
void ReadingCursor::Finish() noexcept {
  if (!reader_) return;
  reader_->Quietly("COMMIT");
  backend_.GiveBack(std::move(reader_));
}

void ReadingCursor::Serve(RowStore& store, std::int64_t& n) {
  if (!held_) return;
  const int total = PQntuples(held_.get());
  const int columns = static_cast<int>(names_.size());
  for (; n > 0 && heldNext_ < total; --n, ++heldNext_) {
    for (int c = 0; c < columns; ++c)
      AddField(store, held_.get(), heldNext_, c, types_[static_cast<std::size_t>(c)]);
    store.EndRow();
  }
  if (heldNext_ >= total) held_.reset();
}

bool ReadingCursor::Fetch(RowStore& store, std::int64_t n) {
  for (;;) {
    Serve(store, n);
    if (held_) return true;  // n rows served, more held
    if (atEnd_ || !reader_) {
      Finish();
      return false;
    }
    if (n <= 0) return true;
    const std::int64_t step = std::min(std::max(n, kFirstRows), kRowsPerFetch);
    auto out = reader_->Pipeline({"FETCH " + std::to_string(step) + " FROM orvo_list"});
    if (out.failed) {
      reader_->Quietly("ROLLBACK");
      Finish();
      throw out.Failure(statement_);
    }
    held_ = std::move(out.results[0]);
    heldNext_ = 0;
    atEnd_ = PQntuples(held_.get()) < step;
  }
}

// Counted in the list's own transaction, so of the rows it delivers. A
// statement that cannot stand as a subquery is counted by a second cursor
// run to its end.
std::int64_t ReadingCursor::Count(const std::string& statement) {
  if (!reader_) throw Error(StatementMessage("the list was read to its end", statement));
  for (const std::string& inner : {WithoutOrdering(statement), statement}) {
    auto out = reader_->Pipeline({kSavepoint, CountStatement(inner), kRelease});
    if (!out.failed) {
      const PGresult* r = out.results[1].get();
      return PQntuples(r) > 0 ? std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10) : 0;
    }
    reader_->Quietly(kBackOut);
  }
  auto out = reader_->Pipeline({kSavepoint, "DECLARE orvo_count NO SCROLL CURSOR FOR " + statement,
                                "MOVE FORWARD ALL FROM orvo_count", "CLOSE orvo_count", kRelease});
  if (out.failed) {
    reader_->Quietly(kBackOut);
    throw out.Failure(statement);
  }
  const char* moved = PQcmdTuples(out.results[2].get());
  return moved && *moved ? std::strtoll(moved, nullptr, 10) : 0;
}

}  // namespace

std::string MaskedServerText(const std::string& server) { return Masked(server); }

std::unique_ptr<Connection> Connection::OpenServer(const std::string& server, const std::string* password,
                                                   const std::string& applicationName) {
  ServerSettings s;
  s.server = server;
  s.masked = Masked(server, &s.secrets);
  // Later values win: the connection text may set its own time limit and
  // name, never the encoding; a password given here wins over one in it.
  auto add = [&](const char* key, const std::string& value) {
    s.keys.emplace_back(key);
    s.values.push_back(value);
  };
  add("connect_timeout", kConnectTimeout);
  add("fallback_application_name", applicationName);
  add("dbname", server);
  if (password) add("password", *password);
  add("client_encoding", "UTF8");
  if (password && !password->empty()) s.secrets.push_back(*password);
  // A password written into the connection text.
  char* parseError = nullptr;
  if (PQconninfoOption* options = PQconninfoParse(server.c_str(), &parseError)) {
    for (PQconninfoOption* o = options; o->keyword; ++o)
      if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) s.secrets.emplace_back(o->val);
    PQconninfoFree(options);
  }
  PQfreemem(parseError);
  // The longest first, so that no part of one is left beside a shorter one.
  std::sort(s.secrets.begin(), s.secrets.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return std::unique_ptr<Connection>(new Connection(std::make_unique<ServerBackend>(std::move(s))));
}

}  // namespace orvo::db
