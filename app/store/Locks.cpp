/*
 * Keeps the site's lock list in the ORVO_LOCK table and tracks which lock this PC currently uses.
 * Select builds every read query, and LockFromRow turns each row into a TSiteLock; all of TLocks'
 * reads go through them. The current lock is held in CurrentLockId, the file-local currentLockName
 * and the program's port, baud rate and machine id, and UseSettings sets all five together.
 * OpenSiteLocks must run once the database is open; after that, ChooseCurrentLock, Remove and
 * TUseLock move the current lock.
 */
#include "app/store/Locks.h"

#include <algorithm>

#include "app/store/Settings.h"
#include "app/store/UniData.h"
#include "common/ExchangeFile.h"

namespace orvo {

// Stays 0 until a lock is chosen; SaveCurrentLockSettings, ReloadLinkSettings and CurrentLockType
// read 0 as no lock and fall back to the config file.
std::int32_t CurrentLockId = 0;

namespace {

// Kept beside CurrentLockId by UseSettings and Rename; read through CurrentLockName().
std::string currentLockName;

// The order of these columns is the order of LockFromRow's indexes 0 to 6, so changing one means
// changing the other.
constexpr const char* kColumns = "lockId,lockName,portNo,baudRate,machineId,lockType,nextRecord";
// Machine ids a [lockrc] number may stand under.
constexpr int kLargestMachineId = 255;

// A null nextRecord column leaves the optional empty, so a lock never downloaded is told apart
// from one reset to 0.
TSiteLock LockFromRow(const db::Query& q, std::int64_t row) {
  TSiteLock lock;
  lock.lockId = static_cast<std::int32_t>(q.At(row, 0).AsInteger());
  lock.lockName = q.At(row, 1).AsText();
  lock.link.port = static_cast<std::uint8_t>(q.At(row, 2).AsInteger());
  lock.link.baudRate = static_cast<std::int32_t>(q.At(row, 3).AsInteger());
  lock.link.machineId = static_cast<std::uint8_t>(q.At(row, 4).AsInteger());
  lock.lockType = static_cast<std::uint16_t>(q.At(row, 5).AsInteger());
  if (!q.At(row, 6).IsNull()) lock.nextRecord = q.At(row, 6).AsInteger();
  return lock;
}

// The condition is pasted as SQL text after "where", so callers quote their values (Find uses
// QuoteText); an empty condition lists every lock. Rows come ordered by lockId, so front() is the
// earliest added lock.
std::vector<TSiteLock> Select(const std::string& condition) {
  const auto q = Data().NewQuery();
  Data().OpenQuery(std::string("select ") + kColumns + " from ORVO_LOCK" +
                       (condition.empty() ? "" : " where " + condition) + " order by lockId",
                   *q);
  std::vector<TSiteLock> locks;
  for (std::int64_t r = 0; r < q->RowCount(); ++r) locks.push_back(LockFromRow(*q, r));
  return locks;
}

// Trims only spaces and tabs at both ends. For "  Door 1 ", first is 2 and the last non-blank is
// 7, so substr(2, 6) gives "Door 1". An all-blank name gives an empty string.
std::string Trimmed(const std::string& name) {
  const auto first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// The taken check uses the trimmed name, so "Door 1 " clashes with an existing "Door 1"; an empty
// name throws before the database is asked.
std::string CheckedName(const std::string& name) {
  const std::string trimmed = Trimmed(name);
  if (trimmed.empty()) throw TLockListError(TLockListError::Reason::NoName, trimmed);
  if (TLocks().Find(trimmed)) throw TLockListError(TLockListError::Reason::NameTaken, trimmed);
  return trimmed;
}

// The number [lockrc] remembers for a machine id, when it holds one.
std::optional<std::int64_t> RememberedInSettings(std::uint8_t machineId) {
  return ParseExchangeInteger(ConfigFile->ReadLastRecord(machineId));
}

// A name "<word> N" that no lock has, N counting from first.
std::string FreeName(const std::string& word, int first) {
  // Has no upper bound and stops at the first free number. With "Lock 1" and "Lock 2" taken and
  // first set to 1, it returns "Lock 3". Each try is one query.
  for (int n = first;; ++n) {
    const std::string name = word + " " + std::to_string(n);
    if (!TLocks().Find(name)) return name;
  }
}

// A site of the previous version: its one lock is made from [Sys], with the
// number [lockrc] remembers for its machine id, and every further machine
// id [lockrc] remembers becomes a lock of its own on the same port. The
// records and backup rows all belong to the first.
TSiteLock MakeFirstLocks(const std::string& word) {
  TLocks locks;
  TSiteLock first;
  first.lockName = FreeName(word, 1);
  first.link = ConfigFile->ReadLinkSettings();
  first.lockType = ConfigFile->ReadLockType();
  first.nextRecord = RememberedInSettings(first.link.machineId);
  // The first lock is added before the loop, so each FreeName(word, 2) below sees every name added
  // so far and moves on to the next free one.
  first.lockId = locks.Add(first);
  for (int id = 1; id <= kLargestMachineId; ++id) {
    const auto machineId = static_cast<std::uint8_t>(id);
    const auto remembered = RememberedInSettings(machineId);
    // The first lock's own machine id already has its number; an id with nothing remembered makes
    // no lock.
    if (machineId == first.link.machineId || !remembered) continue;
    // Copies the first lock, so every extra lock shares its port, baud rate and lock type.
    TSiteLock more = first;
    more.lockName = FreeName(word, 2);
    more.link.machineId = machineId;
    more.nextRecord = remembered;
    locks.Add(more);
  }
  db::Connection& connection = Data().ADOConn();
  const std::string owner = std::to_string(first.lockId);
  // Rows still carrying lockId 0 are handed to the first lock; this runs inside OpenSiteLocks'
  // transaction.
  connection.ExecuteOne("update ORVO_RECORD set lockId=" + owner + " where lockId=0");
  connection.ExecuteOne("update ORVO_BACKUPRECORD set lockId=" + owner + " where lockId=0");
  return first;
}

// A PC of the previous version on a site that has locks: its lock is the
// one on its port with its machine id, or a new one made from its [Sys].
TSiteLock FindOrAddOwnLock(const std::vector<TSiteLock>& list, const std::string& word) {
  const LinkSettings own = ConfigFile->ReadLinkSettings();
  // Matches on port and machine id only, not on the name.
  const auto same = std::find_if(list.begin(), list.end(), [&own](const TSiteLock& l) {
    return l.link.port == own.port && l.link.machineId == own.machineId;
  });
  if (same != list.end()) return *same;
  TSiteLock lock;
  // Numbering starts after the list's length: with two locks it tries "Lock 3" first.
  lock.lockName = FreeName(word, static_cast<int>(list.size()) + 1);
  lock.link = own;
  lock.lockType = ConfigFile->ReadLockType();
  lock.nextRecord = RememberedInSettings(own.machineId);
  lock.lockId = TLocks().Add(lock);
  return lock;
}

// Changes the program's settings and this file's current-lock state in one step; writes nothing to
// the config file.
void UseSettings(const LinkSettings& link, std::int32_t lockId, const std::string& name) {
  PortNo = link.port;
  BaudRate = link.baudRate;
  MachineId = link.machineId;
  CurrentLockId = lockId;
  currentLockName = name;
}

}  // namespace

// The message is built by a lambda before the base class exists. LastLock leaves the switch and
// reaches the final return, as any other value would.
TLockListError::TLockListError(Reason reason, const std::string& name)
    : std::runtime_error([reason, &name] {
        switch (reason) {
          case Reason::NoName: return std::string("A lock needs a name.");
          case Reason::NameTaken: return "A lock named \"" + name + "\" exists already.";
          case Reason::NoSuchLock: return "There is no lock named \"" + name + "\".";
          case Reason::LastLock: break;
        }
        return std::string("The site's last lock cannot be removed.");
      }()),
      reason_(reason),
      name_(name) {}

std::vector<TSiteLock> TLocks::List() const { return Select(""); }

std::optional<TSiteLock> TLocks::Find(const std::string& name) const {
  auto found = Select("lockName=" + QuoteText(name));
  if (found.empty()) return std::nullopt;
  // Names are kept unique by CheckedName in Add and Rename, so at most one row matches.
  return found.front();
}

std::optional<TSiteLock> TLocks::ById(std::int32_t lockId) const {
  auto found = Select("lockId=" + std::to_string(lockId));
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<TSiteLock> TLocks::Current() const { return ById(CurrentLockId); }

std::int32_t TLocks::Add(const TSiteLock& lock) {
  const std::string name = CheckedName(lock.lockName);
  Data().ADOConn().ExecuteOne(
      "insert into ORVO_LOCK(lockName,portNo,baudRate,machineId,lockType,nextRecord) values(" + QuoteText(name) +
      "," + std::to_string(lock.link.port) + "," + std::to_string(lock.link.baudRate) + "," +
      std::to_string(lock.link.machineId) + "," + std::to_string(lock.lockType) + "," +
      (lock.nextRecord ? std::to_string(*lock.nextRecord) : std::string("null")) + ")");
  // Reads the new row back by its checked name to learn the id the database gave it, which relies
  // on that name being unique.
  return Find(name)->lockId;
}

void TLocks::Rename(const std::string& from, const std::string& to) {
  const auto lock = Find(from);
  if (!lock) throw TLockListError(TLockListError::Reason::NoSuchLock, from);
  // Renaming a lock to its own name after trimming does nothing; without this step CheckedName
  // would throw NameTaken against the lock itself.
  if (Trimmed(to) == lock->lockName) return;
  const std::string name = CheckedName(to);
  Data().ADOConn().ExecuteOne("update ORVO_LOCK set lockName=" + QuoteText(name) +
                              " where lockId=" + std::to_string(lock->lockId));
  // Only the current lock's new name goes to the config file, so the next start still finds the
  // lock by name.
  if (lock->lockId == CurrentLockId) {
    currentLockName = name;
    ConfigFile->WriteCurrentLockName(name);
  }
}

void TLocks::Remove(const std::string& name) {
  const auto lock = Find(name);
  if (!lock) throw TLockListError(TLockListError::Reason::NoSuchLock, name);
  // Called after Find, so a count of 1 means the named lock is the only one left.
  if (List().size() == 1) throw TLockListError(TLockListError::Reason::LastLock, name);
  Data().ADOConn().ExecuteOne("delete from ORVO_LOCK where lockId=" + std::to_string(lock->lockId));
  // When the current lock is removed, the remaining lock with the lowest id becomes current, and
  // the config file follows.
  if (lock->lockId == CurrentLockId) ChooseCurrentLock(List().front());
}

void TLocks::SaveLink(std::int32_t lockId, const LinkSettings& link, std::uint16_t lockType) {
  // Changes link and type only; the name and nextRecord stay as they were.
  Data().ADOConn().ExecuteOne("update ORVO_LOCK set portNo=" + std::to_string(link.port) +
                              ",baudRate=" + std::to_string(link.baudRate) +
                              ",machineId=" + std::to_string(link.machineId) +
                              ",lockType=" + std::to_string(lockType) + " where lockId=" + std::to_string(lockId));
}

// One statement: two PCs that download the same lock at once end with the
// larger number whatever order they write in.
std::int64_t TLocks::RememberNext(std::int32_t lockId, std::int64_t next) {
  const std::string id = std::to_string(lockId);
  // The update is conditional: if 120 is stored and next is 100, the row keeps 120; a null value
  // takes 100.
  Data().ADOConn().ExecuteOne("update ORVO_LOCK set nextRecord=" + std::to_string(next) + " where lockId=" + id +
                              " and (nextRecord is null or nextRecord<" + std::to_string(next) + ")");
  const auto lock = ById(lockId);
  // Returns what the row holds after the update, or next when the lock's row is gone.
  return lock && lock->nextRecord ? *lock->nextRecord : next;
}

void TLocks::ResetNext(std::int32_t lockId) {
  // Sets 0, not null, so the reset lock counts as a lock that has a number.
  Data().ADOConn().ExecuteOne("update ORVO_LOCK set nextRecord=0 where lockId=" + std::to_string(lockId));
}

std::string CurrentLockName() { return currentLockName; }

void SaveCurrentLockSettings() {
  // The config file is always written; the database row is written only when a lock is current.
  ConfigFile->WriteLinkSettings(CurrentLink());
  ConfigFile->WriteLockType(LockType);
  if (CurrentLockId != 0) TLocks().SaveLink(CurrentLockId, CurrentLink(), LockType);
}

// Orvo.ini is written only where it differs.
void ChooseCurrentLock(const TSiteLock& lock) {
  // Each entry is read and compared first, and written only when it differs.
  if (ConfigFile->ReadCurrentLockName() != lock.lockName) ConfigFile->WriteCurrentLockName(lock.lockName);
  if (ConfigFile->ReadLinkSettings() != lock.link) ConfigFile->WriteLinkSettings(lock.link);
  if (ConfigFile->ReadLockType() != lock.lockType) ConfigFile->WriteLockType(lock.lockType);
  UseSettings(lock.link, lock.lockId, lock.lockName);
}

void ReloadLinkSettings() {
  // Prefers the database row, which other PCs may have changed, over this PC's config file.
  const auto lock = CurrentLockId != 0 ? TLocks().Current() : std::nullopt;
  const LinkSettings link = lock ? lock->link : ConfigFile->ReadLinkSettings();
  PortNo = link.port;
  BaudRate = link.baudRate;
  MachineId = link.machineId;
}

std::uint16_t CurrentLockType() {
  const auto lock = CurrentLockId != 0 ? TLocks().Current() : std::nullopt;
  return lock ? lock->lockType : ConfigFile->ReadLockType();
}

void OpenSiteLocks(const std::string& word) {
  db::Connection& connection = Data().ADOConn();
  TSiteLock current;
  {
    db::Transaction transaction(connection);
    // PCs that open an upgraded server at once make its first lock once.
    if (Data().OnServer()) connection.ExecuteOne("lock table ORVO_LOCK in share row exclusive mode");
    const std::vector<TSiteLock> list = TLocks().List();
    const std::string chosen = ConfigFile->ReadCurrentLockName();
    // There are three cases: no locks yet, a lock named in the config file, or neither, where the
    // lock is found by port and machine id.
    if (list.empty()) {
      current = MakeFirstLocks(word);
    } else if (!chosen.empty()) {
      // A lock another PC removed leaves this one at the site's first.
      const auto named = TLocks().Find(chosen);
      // A named lock that is no longer in the list falls back to the lock with the lowest id.
      current = named ? *named : list.front();
    } else {
      current = FindOrAddOwnLock(list, word);
    }
    transaction.Commit();
  }
  // Orvo.ini is not written: its [Sys] and lockname find this lock again.
  UseSettings(current.link, current.lockId, current.lockName);
}

// Saves the current settings in members before switching. The destructor puts them back, so nested
// uses unwind in reverse order; the config file is never touched.
TUseLock::TUseLock(const TSiteLock& lock) : link_(CurrentLink()), lockId_(CurrentLockId), lockName_(currentLockName) {
  UseSettings(lock.link, lock.lockId, lock.lockName);
}

TUseLock::~TUseLock() { UseSettings(link_, lockId_, lockName_); }

}  // namespace orvo
