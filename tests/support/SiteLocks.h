#pragma once
// The remembered next record number of a site's lock, as tests read and set
// it: in the running program (the current lock), or in a program folder's
// database from outside (a command-line run). Text as the windows show it:
// "" while none is remembered. Header only.

#include <optional>
#include <string>

#include "app/store/Locks.h"
#include "app/store/UniData.h"
#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {

inline std::string LockNext() {
  const auto lock = TLocks().Current();
  return lock && lock->nextRecord ? std::to_string(*lock->nextRecord) : std::string();
}

// Sets the current lock's number as a download would have left it; none
// with nullopt.
inline void SetLockNext(std::optional<std::int64_t> next) {
  Data().ADOConn().ExecuteOne("update ORVO_LOCK set nextRecord=" +
                              (next ? std::to_string(*next) : std::string("null")) +
                              " where lockId=" + std::to_string(CurrentLockId));
}

// The number of the lock named name (the first lock when empty) in the
// folder's database.
inline std::string FolderLockNext(const fs::path& database, const std::string& name = "") {
  auto connection = db::Connection::Open(database.string(), db::kInstalledKey);
  db::Query q(*connection);
  q.SetSql("select nextRecord from ORVO_LOCK" +
           (name.empty() ? std::string() : " where lockName=" + db::QuoteText(name)) + " order by lockId limit 1");
  q.Open();
  if (q.RowCount() == 0 || q.At(0, 0).IsNull()) return {};
  return std::to_string(q.At(0, 0).AsInteger());
}

}  // namespace orvo::test
