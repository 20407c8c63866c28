/*
 * Runs the locks command over TLocks. RunLocks dispatches on the parsed action to list, add,
 * rename or remove. Each path fills the Report's JSON object and ends with report.Done and a text
 * summary. AddLockFields keeps the lock's JSON field names the same for list and add. A
 * TLockListError from any TLocks call becomes a failed report with kExitBadArguments, and members
 * added to the JSON before the throw stay in the object.
 */
#include "tools/cli/LockList.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <vector>

#include "app/store/LockTypes.h"
#include "app/store/Locks.h"
#include "tools/cli/ExitCodes.h"

namespace orvo::cli {
namespace {

// The defaults of a lock made in System Setting.
constexpr std::int32_t kDefaultBaud = 19200;
constexpr std::uint8_t kDefaultMachineId = 1;

// The text listing shows "-" where the JSON gives null for a lock without a next record.
std::string NextText(const TSiteLock& lock) {
  return lock.nextRecord ? std::to_string(*lock.nextRecord) : std::string("-");
}

// The lock's fields, as every command's JSON names them.
void AddLockFields(JsonObject& j, const TSiteLock& lock) {
  j.Add("lock", lock.lockName)
      .Add("port", static_cast<int>(lock.link.port))
      .Add("device", PortDevice(lock.link.port))
      .Add("baud", static_cast<std::int64_t>(lock.link.baudRate))
      .Add("machineId", static_cast<int>(lock.link.machineId))
      .Add("lockType", static_cast<int>(lock.lockType));
  // Null is written rather than leaving the key out, so every lock object carries the same keys.
  if (lock.nextRecord)
    j.Add("next", *lock.nextRecord);
  else
    j.Add("next", nullptr);
}

// A heading, then one line a lock, the name column as wide as the longest
// name; "*" marks this PC's current lock.
std::string ListText(const std::vector<TSiteLock>& locks) {
  // Starts at 4, the length of the "name" heading, so the heading fits even with short names or no
  // locks. With names "A" and "Front door" the width is 10, and the column is 12 with the two
  // spaces of padding.
  std::size_t nameWidth = 4;
  for (const TSiteLock& lock : locks) nameWidth = std::max(nameWidth, lock.lockName.size());
  std::ostringstream text;
  text << std::left;
  const auto row = [&](const char* mark, const std::string& name, const std::string& port, const std::string& baud,
                       const std::string& machine, const std::string& type, const std::string& next) {
    // setw applies only to the next item, so each column sets its width again; std::left pads on
    // the right.
    text << mark << " " << std::setw(static_cast<int>(nameWidth) + 2) << name << std::setw(6) << port
         << std::setw(7) << baud << std::setw(9) << machine << std::setw(6) << type << next << "\n";
  };
  row(" ", "name", "port", "baud", "machine", "type", "next record");
  for (const TSiteLock& lock : locks)
    row(lock.lockId == CurrentLockId ? "*" : " ", lock.lockName, "COM" + std::to_string(lock.link.port),
        std::to_string(lock.link.baudRate), std::to_string(lock.link.machineId), std::to_string(lock.lockType),
        NextText(lock));
  std::string out = text.str();
  // The heading row means the text is never empty. Its last "\n" is removed because Done adds one.
  out.pop_back();  // Done ends the line
  return out;
}

int List(Report& report) {
  const std::vector<TSiteLock> locks = TLocks().List();
  std::vector<JsonObject> items;
  for (const TSiteLock& lock : locks) {
    items.emplace_back();
    AddLockFields(items.back(), lock);
    // A lock is flagged as current when its lockId equals CurrentLockId.
    items.back().Add("current", lock.lockId == CurrentLockId);
  }
  report.Json().Add("locks", items);
  return report.Done(ListText(locks));
}

int Add(const CliOptions& o, Report& report) {
  TSiteLock lock;
  lock.lockName = o.lockNames[0];
  // Baud rate and machine id fall back to the defaults above when not given; the port is taken as
  // given.
  lock.link = {*o.port, o.baudRate.value_or(kDefaultBaud), o.machineId.value_or(kDefaultMachineId)};
  lock.lockType = o.lockType.value_or(kDefaultLockType);
  // Reads the lock back by the id Add returns, so the report shows what was stored, not what was
  // asked for.
  const auto added = TLocks().ById(TLocks().Add(lock));
  report.Json().Add("action", "add");
  AddLockFields(report.Json(), *added);
  return report.Done("added the lock " + LockText(added->lockName) + " on " + LinkText(added->link) +
                     ", lock type " + std::to_string(added->lockType));
}

// The records stay; a PC whose current lock goes takes the site's first.
int Remove(const std::string& name, Report& report) {
  // The action and name go into the JSON before any store call, so a refused removal still carries
  // them through Failed.
  report.Json().Add("action", "remove").Add("lock", name);
  const auto lock = TLocks().Find(name);
  // This is read before Remove, because afterwards the lock can no longer be found.
  const bool wasCurrent = lock && lock->lockId == CurrentLockId;
  TLocks().Remove(name);
  // Reported after the removal, so it gives whatever current lock TLocks holds now.
  report.Json().Add("currentLock", CurrentLockName());
  std::string summary = "removed the lock " + LockText(name) + "; its records stay in the database and the backup";
  if (wasCurrent) summary += "; this PC's current lock is now " + LockText(CurrentLockName());
  return report.Done(summary);
}

}  // namespace

int RunLocks(const CliOptions& o, Report& report) {
  try {
    switch (o.locksAction) {
      case LocksAction::List:
        return List(report);
      case LocksAction::Add:
        return Add(o, report);
      case LocksAction::Rename:
        // These members are also added before the store call, so a refusal reports them too.
        report.Json().Add("action", "rename").Add("lock", o.lockNames[0]).Add("newName", o.lockNames[1]);
        TLocks().Rename(o.lockNames[0], o.lockNames[1]);
        return report.Done("renamed the lock " + LockText(o.lockNames[0]) + " to " + LockText(o.lockNames[1]));
      case LocksAction::Remove:
        return Remove(o.lockNames[0], report);
    }
  } catch (const TLockListError& e) {
    return report.Failed(kExitBadArguments, "lock list refused", e.what());
  }
  // Reached only when locksAction holds a value outside the four handled cases.
  return kExitOtherFailure;
}

}  // namespace orvo::cli
