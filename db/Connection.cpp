#include <cstdio>
#include <filesystem>
#include <string_view>

#include "db/Database.h"
#include "db/Engine.h"

namespace orvo::db {

namespace {

using engine::Check;
using engine::Subject;

// Long enough for the report library's connection to finish a statement on
// the same file; a lock held longer than this is a fault worth reporting.
constexpr int kBusyTimeoutMs = 10000;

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
  return db;
}

}  // namespace

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Open(const std::string& path, const std::string& key) {
  auto impl = std::make_unique<Impl>();
  impl->db = OpenKeyed(path, key);
  impl->path = path;
  return std::unique_ptr<Connection>(new Connection(std::move(impl)));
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

void Connection::Execute(const std::string& sql) {
  std::string_view rest = sql;
  while (!rest.empty()) {
    engine::Statement statement(impl_->db.get(), rest);
    while (statement.Step()) {
    }
    rest = statement.Rest();
  }
}

std::int64_t Connection::ExecuteOne(const std::string& sql) {
  engine::Statement statement(impl_->db.get(), sql);
  engine::RequireNothingAfter(impl_->db.get(), statement.Rest(), sql);
  while (statement.Step()) {
  }
  return sqlite3_changes(impl_->db.get());
}

void Connection::Begin() { Execute("begin"); }
void Connection::Commit() { Execute("commit"); }
void Connection::Rollback() { Execute("rollback"); }

bool Connection::InTransaction() const { return sqlite3_get_autocommit(impl_->db.get()) == 0; }

const std::string& Connection::Path() const { return impl_->path; }

Transaction::Transaction(Connection& c) : c_(c) { c_.Begin(); }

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
