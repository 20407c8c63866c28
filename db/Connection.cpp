#include <cstdio>
#include <filesystem>
#include <string_view>

#include "db/Backend.h"
#include "db/Database.h"
#include "db/Engine.h"

namespace orvo::db {

namespace {

using engine::Check;
using engine::Subject;

// Long enough for the report library's connection to finish a statement on
// the same file; a lock held longer than this is a fault worth reporting.
constexpr int kBusyTimeoutMs = 10000;

// A commit to the write-ahead journal syncs one file once, where the
// rollback journal creates, syncs and deletes a file of its own besides the
// database: a download's block commits at less than half the cost. With
// synchronous=FULL the journal is synced at every commit, so a block that
// the window showed as stored survives a power cut. The mode stays with the
// file (every connection to it, the report library's too, then uses it);
// a file that cannot take it (its folder is read-only) keeps the mode it has,
// and its writes fail as they would have.
constexpr const char* kSynchronous = "FULL";

void UseWriteAheadJournal(sqlite3* db) {
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, (std::string("PRAGMA synchronous=") + kSynchronous).c_str(), nullptr, nullptr, nullptr);
}

// Opens the file without ever creating it, keys it and proves the key with a
// first statement: SQLCipher only notices a wrong key (or a file that is not
// a database) when it first reads a page.
engine::Handle OpenKeyed(const std::string& path, const std::string& key) {
  // The engine reads an empty name as a temporary database.
  if (path.empty()) throw Error("Cannot open database \"\": no file name");
  sqlite3* raw = nullptr;
  // A connection serves one thread at a time (the program's, or the report
  // library's own connection), so the engine's per-call locking is spared.
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  engine::Handle db(raw);
  Check(db.get(), rc, Subject::File, path);
  Check(db.get(), sqlite3_key(db.get(), key.data(), static_cast<int>(key.size())), Subject::File,
        path);
  Check(db.get(), sqlite3_busy_timeout(db.get(), kBusyTimeoutMs), Subject::File, path);
  Check(db.get(),
        sqlite3_exec(db.get(), "select count(*) from sqlite_master", nullptr, nullptr, nullptr),
        Subject::File, path);
  UseWriteAheadJournal(db.get());
  return db;
}

// The key-protected local file.
class SqliteBackend : public Connection::Backend {
 public:
  SqliteBackend(engine::Handle db, std::string path) : db_(std::move(db)), path_(std::move(path)) {}

  SqlDialect Dialect() const override { return SqlDialect::SQLite; }
  const std::string& Name() const override { return path_; }

  void Execute(const std::string& sql) override {
    std::string_view rest = sql;
    while (!rest.empty()) {
      engine::Statement statement(db_.get(), rest);
      while (statement.Step()) {
      }
      rest = statement.Rest();
    }
  }

  std::int64_t ExecuteOne(const std::string& sql) override {
    engine::Statement statement(db_.get(), sql);
    engine::RequireNothingAfter(db_.get(), statement.Rest(), sql);
    while (statement.Step()) {
    }
    return sqlite3_changes(db_.get());
  }

  // A deferred transaction's commit is not synced: the write-ahead journal
  // keeps the database whole through a power cut at any moment, and the
  // next synced commit syncs the journal with every commit before it. The
  // engine takes the setting outside a transaction, so it changes before
  // the transaction begins and goes back once it has ended.
  void Begin(Connection::Durability durability) override {
    if (durability == Connection::Durability::Deferred) SetSynchronous("NORMAL");
    deferred_ = durability == Connection::Durability::Deferred;
    try {
      Execute("begin");
    } catch (...) {
      EndDeferred();
      throw;
    }
  }
  void Commit() override {
    Execute("commit");  // a refused commit leaves the transaction open, deferred still
    EndDeferred();
  }
  void Rollback() override {
    Execute("rollback");
    EndDeferred();
  }
  bool InTransaction() const override { return sqlite3_get_autocommit(db_.get()) == 0; }

  std::unique_ptr<RowCursor> Open(const std::string& sql, std::string& statement) override {
    return OpenSqliteCursor(db_.get(), sql, statement);
  }

 private:
  void SetSynchronous(const char* mode) {
    Execute(std::string("PRAGMA synchronous=") + mode);
  }
  void EndDeferred() {
    if (!deferred_) return;
    deferred_ = false;
    SetSynchronous(kSynchronous);
  }

  engine::Handle db_;
  std::string path_;
  bool deferred_ = false;
};

}  // namespace

Connection::Connection(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Open(const std::string& path, const std::string& key) {
  return std::unique_ptr<Connection>(new Connection(std::make_unique<SqliteBackend>(OpenKeyed(path, key), path)));
}

std::unique_ptr<Connection> Connection::Create(const std::string& path, const std::string& key) {
  // "x": create exclusively, so an existing file is never touched. An empty
  // file is an empty database to the engine.
  std::FILE* file = std::fopen(path.c_str(), "wx");
  if (!file) {
    const bool exists = std::filesystem::exists(path);
    throw Error("Cannot create database \"" + path + "\": " +
                (exists ? "the file exists" : "the file cannot be created"));
  }
  std::fclose(file);
  try {
    return Open(path, key);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    throw;
  }
}

void Connection::Execute(const std::string& sql) { backend_->Execute(sql); }
std::int64_t Connection::ExecuteOne(const std::string& sql) { return backend_->ExecuteOne(sql); }
void Connection::Begin(Durability durability) { backend_->Begin(durability); }
void Connection::Commit() { backend_->Commit(); }
void Connection::Rollback() { backend_->Rollback(); }
bool Connection::InTransaction() const { return backend_->InTransaction(); }
const std::string& Connection::Path() const { return backend_->Name(); }
SqlDialect Connection::Dialect() const { return backend_->Dialect(); }

Transaction::Transaction(Connection& c, Connection::Durability durability) : c_(c) { c_.Begin(durability); }

Transaction::~Transaction() {
  if (done_ || !c_.InTransaction()) return;
  try {
    c_.Rollback();
  } catch (...) {
    // Nothing more can be done on the way out; the engine rolls an open
    // transaction back when the connection closes.
  }
}

void Transaction::Commit() {
  c_.Commit();
  done_ = true;
}

}  // namespace orvo::db
