#pragma once
// The site's locks (ORVO_LOCK): one row a door, with the link that reaches
// it, its lock type and the record number its next download starts from.
// On a shared server every PC sees the same locks; each PC chooses its
// current lock by name (Orvo.ini [Sys] lockname), and Orvo.ini's [Sys] link
// settings and lock type are the current lock's, as this PC last knew them.
//
// The program's link settings (Settings.h) are the current lock's; a
// download of every lock, or the command line's --lock, uses another lock's
// for one operation (TUseLock).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/store/ConfigFile.h"

namespace orvo {

struct TSiteLock {
  std::int32_t lockId = 0;
  std::string lockName;
  LinkSettings link;
  std::uint16_t lockType = kDefaultLockType;
  // The record number the next download starts from; none before the first.
  std::optional<std::int64_t> nextRecord;
};

// A lock list change the operator must hear about: a name that is empty or
// taken, a lock that is not there, the last lock removed. The reason and the
// name it concerns travel beside the English text, so that a window says it
// in its own language.
class TLockListError : public std::runtime_error {
 public:
  enum class Reason { NoName, NameTaken, NoSuchLock, LastLock };
  TLockListError(Reason reason, const std::string& name);

  Reason Why() const { return reason_; }
  const std::string& Name() const { return name_; }

 private:
  Reason reason_;
  std::string name_;
};

class TLocks {
 public:
  // Every lock, by id (the order they were added).
  std::vector<TSiteLock> List() const;
  std::optional<TSiteLock> Find(const std::string& name) const;
  std::optional<TSiteLock> ById(std::int32_t lockId) const;
  // This PC's current lock, as the database holds it now.
  std::optional<TSiteLock> Current() const;

  // Adds a lock; its id. Throws TLockListError for an empty or taken name.
  std::int32_t Add(const TSiteLock& lock);
  void Rename(const std::string& from, const std::string& to);
  // Removes a lock from the list; its records stay. The last lock stays.
  void Remove(const std::string& name);
  // The lock's link settings and lock type.
  void SaveLink(std::int32_t lockId, const LinkSettings& link, std::uint16_t lockType);

  // The next record number remembered for the lock, never moved back: the
  // number it ends with (the larger of the two).
  std::int64_t RememberNext(std::int32_t lockId, std::int64_t next);
  // A cleared lock numbers its records from the start again.
  void ResetNext(std::int32_t lockId);
};

// The current lock of this PC, and its id as records carry it (0 while the
// database is not open).
extern std::int32_t CurrentLockId;
std::string CurrentLockName();
// The current lock's lock type code.
std::uint16_t CurrentLockType();

// The program's link settings and lock type become the current lock's, in
// the database and in Orvo.ini.
void SaveCurrentLockSettings();

// Makes the lock this PC's current one: Orvo.ini [Sys] lockname, its link
// settings and lock type, and the program's settings.
void ChooseCurrentLock(const TSiteLock& lock);

// At start, once the database is open: a site without locks gets its first
// from Orvo.ini ([Sys] and [lockrc], see the README), every record and
// backup row without a lock becomes the first lock's, and the current lock
// is the one Orvo.ini names (a PC of the previous version finds its lock by
// port and machine id, or adds it). Orvo.ini is not written. languageLock: "Lock" in the current
// language, for the names of locks made so.
void OpenSiteLocks(const std::string& languageLock);

// Uses a lock's link settings and id for one operation (a record download
// or clear) and gives the current lock's back on every way out.
class TUseLock {
 public:
  explicit TUseLock(const TSiteLock& lock);
  ~TUseLock();
  TUseLock(const TUseLock&) = delete;
  TUseLock& operator=(const TUseLock&) = delete;

 private:
  LinkSettings link_;
  std::int32_t lockId_;
  std::string lockName_;
};

}  // namespace orvo
