// What the engines' refusals mean to the program. Only the causes a caller
// acts on or a user can do something about are told apart; everything else
// is Other and is shown with the engine's own words.
#include <sqlite3.h>

#include "db/Backend.h"

namespace orvo::db {

ErrorCause SqliteCause(int code) {
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) return ErrorCause::UniqueKey;
  switch (code & 0xff) {
    case SQLITE_FULL:
      return ErrorCause::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ErrorCause::Busy;
    case SQLITE_READONLY:
      return ErrorCause::ReadOnly;
    case SQLITE_NOTADB:  // also what a wrong key looks like
    case SQLITE_AUTH:
      return ErrorCause::Access;
    default:
      return ErrorCause::Other;
  }
}

ErrorCause ServerCause(std::string_view sqlstate) {
  if (sqlstate == "23505") return ErrorCause::UniqueKey;
  if (sqlstate == "25006") return ErrorCause::ReadOnly;  // read-only transaction (a standby server)
  if (sqlstate == "55P03" || sqlstate == "40P01") return ErrorCause::Busy;  // lock not available, deadlock
  const std::string_view kind = sqlstate.substr(0, 2);
  if (kind == "53") return ErrorCause::DiskFull;  // insufficient resources: disk full, out of memory
  if (kind == "08" || sqlstate == "57P01" || sqlstate == "57P02" || sqlstate == "57P03")
    return ErrorCause::ServerLost;  // connection exceptions, the server shutting down
  if (kind == "28") return ErrorCause::Access;  // invalid authorization
  if (sqlstate == "42501") return ErrorCause::Access;  // insufficient privilege
  return ErrorCause::Other;
}

const char* CauseText(ErrorCause cause) {
  switch (cause) {
    case ErrorCause::DiskFull:
      return "the disk of the database is full";
    case ErrorCause::Busy:
      return "another program holds the database";
    case ErrorCause::UniqueKey:
      return "the database holds this row already";
    case ErrorCause::ServerLost:
      return "the connection to the database server was lost";
    case ErrorCause::ReadOnly:
      return "the database cannot be written to";
    case ErrorCause::Access:
      return "the database key or password was not accepted";
    case ErrorCause::Other:
      break;
  }
  return "";
}

}  // namespace orvo::db
