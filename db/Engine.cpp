#include "db/Engine.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

namespace orvo::db::engine {

namespace {

// The engine keeps a database's journal beside it, and of a folder it cannot
// write to it says no more than that it is "unable to open database file".
std::string FolderNote(int rc, std::string_view path) {
  if ((rc & 0xff) != SQLITE_CANTOPEN) return {};
  std::filesystem::path folder = std::filesystem::path(std::string(path)).parent_path();
  if (folder.empty()) folder = ".";
  if (access(folder.c_str(), W_OK) == 0) return {};
  return " (the folder " + folder.string() + " cannot be written to: " + std::strerror(errno) + ")";
}

}  // namespace

int Check(sqlite3* db, int rc, Subject subject, std::string_view name) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  // The connection's message belongs to the last call on it; without a
  // connection only the code's generic text is known.
  const std::string_view text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  std::string message;
  switch (subject) {
    case Subject::Statement:
      message = StatementMessage(text, name);
      break;
    case Subject::File:
      message.append("Cannot open database \"").append(name).append("\": ").append(text);
      message.append(FolderNote(rc, name));
      break;
  }
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  throw Error(message, std::to_string(code), SqliteCause(code));
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) throw Error("Statement too long");
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail);
  Check(db, rc, Subject::Statement, sql);
  const std::size_t used = tail ? static_cast<std::size_t>(tail - sql.data()) : sql.size();
  text_.assign(sql.substr(0, used));
  rest_ = sql.substr(used);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::Step() { return Step(text_); }

bool Statement::Step(std::string_view nameInMessage) {
  if (!stmt_) return false;
  return Check(db_, sqlite3_step(stmt_), Subject::Statement, nameInMessage) == SQLITE_ROW;
}

void RequireNothingAfter(sqlite3* db, std::string_view rest, std::string_view sql) {
  while (!rest.empty()) {
    Statement next(db, rest);
    if (!next.IsEmpty()) throw Error(StatementMessage("more than one statement", sql));
    rest = next.Rest();
  }
}

}  // namespace orvo::db::engine
