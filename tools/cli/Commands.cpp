/*
 * Runs one orvo-cli command and turns its outcome into an exit code. RunCommand sets pacing and
 * the protocol trace first. Clock and status without --lock then read only Orvo.ini. Every other
 * command opens the database in RunOnDatabase, which sends locks to RunLocks, --every-lock to
 * RunEveryLockDownload and the rest to RunWithLock. On each path the lock's link settings are
 * loaded before LinkForThisRun writes this run's overrides over them. Each Run* ends through
 * report.Done or report.Failed, and exceptions thrown below are turned into exit codes at the end
 * of RunCommand.
 */
#include "tools/cli/Commands.h"

#include <memory>
#include <ostream>
#include <string>

#include "app/store/DateTimeBridge.h"
#include "app/store/FolderHold.h"
#include "app/store/LockClock.h"
#include "app/store/LockGate.h"
#include "app/store/Locks.h"
#include "app/store/LockTypes.h"
#include "app/store/Settings.h"
#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "app/store/UserDownload.h"
#include "common/ProgramDir.h"
#include "db/Database.h"
#include "tools/cli/Clear.h"
#include "tools/cli/Download.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/LockList.h"
#include "tools/cli/Outcome.h"
#include "tools/cli/Report.h"

namespace orvo::cli {
namespace {

// Gives seconds precision on a 24-hour clock; both the human line and the JSON use this form, so
// the two always match.
std::string Text(const QDateTime& t) { return t.toString("yyyy-MM-dd HH:mm:ss").toStdString(); }

// The link settings of the lock in use, with this run's overrides.
LinkSettings LinkForThisRun(const CliOptions& o) {
  // The overrides go into the program-wide link values rather than a copy, so they hold for the
  // rest of the process; CurrentLink then reads them back with the overrides in place.
  if (o.port) PortNo = *o.port;
  if (o.baudRate) BaudRate = *o.baudRate;
  if (o.machineId) MachineId = *o.machineId;
  return CurrentLink();
}

int RunStatus(const CliOptions& o, const std::string& lockName, Report& report) {
  const LinkSettings link = LinkForThisRun(o);
  report.AddLink(link);
  const bool answered = TestLink(link);
  report.Json().Add("answered", answered);
  if (!answered) return report.Failed(LinkFailure(link));
  return report.Done(LockText(lockName) + " on " + LinkText(link) + ": the lock answered");
}

int RunClock(const CliOptions& o, const std::string& lockName, Report& report) {
  const LinkSettings link = LinkForThisRun(o);
  report.AddLink(link);
  if (o.sync) {
    const QDateTime now = QDateTime::currentDateTime();
    // The clock is set before it is read, so the read below shows the clock just set; the PC's
    // time is sent in the same WallClock form the comparison uses.
    const DeviceStatus status = SetLockClock(WallClock(now.date(), now.time()));
    if (status == kStatusConnectionFailed) return report.Failed(LinkFailure(link));
    if (status != kStatusSuccess) return report.Failed(LockFailure(status, "to set its clock"));
  }
  report.Json().Add("synced", o.sync);
  QDateTime lock;
  const DeviceStatus status = ReadLockClock(lock);
  // The PC's time is taken after the reply, so a slow reply makes the lock look behind by up to
  // the reply's delay.
  const QDateTime now = QDateTime::currentDateTime();
  if (status == kStatusConnectionFailed) return report.Failed(LinkFailure(link));
  if (status != kStatusSuccess) return report.Failed(LockFailure(status, "to read its clock"));

  const QDateTime pc = WallClock(now.date(), now.time());
  // An unreadable clock still writes all three clock keys, as null, so a JSON reader finds the
  // same members every time; the exit code is 9.
  if (IsInvalidLockTime(lock)) {
    report.Json().Add("lockClock", nullptr).Add("pcClock", Text(pc)).Add("aheadSeconds", nullptr);
    return report.Failed(kExitClockInvalid, "clock invalid",
                         "the lock's clock does not hold a valid date and time (its battery may be flat); "
                         "orvo-cli clock --sync sets it from this PC");
  }
  // A positive value means the lock is ahead: PC 10:00:00 and lock 10:00:42 give 42, "42 s ahead
  // of the PC's"; a lock at 09:59:55 gives -5, "5 s behind".
  const qint64 ahead = pc.secsTo(lock);
  report.Json().Add("lockClock", Text(lock)).Add("pcClock", Text(pc)).Add("aheadSeconds", static_cast<std::int64_t>(ahead));
  std::string difference = "the same as the PC's";
  if (ahead > 0) difference = std::to_string(ahead) + " s ahead of the PC's";
  if (ahead < 0) difference = std::to_string(-ahead) + " s behind the PC's";
  return report.Done(LockText(lockName) + ": " + (o.sync ? "set the lock's clock; it reads " : "lock clock ") +
                     Text(lock) + ", PC clock " + Text(pc) + ": " + difference);
}

int RunUsers(const CliOptions& o, const TSiteLock& lock, Report& report) {
  const LinkSettings link = LinkForThisRun(o);
  report.AddLink(link);
  // The lock type says whether the lock's user numbers are stored plus 1.
  ApplyLockTypeFlag(lock.lockType);
  const TUserDownloadResult r = DownloadUsers(o.records);
  report.Json()
      .Add("status", static_cast<int>(r.status))
      .Add("stored", r.stored)
      .Add("records", static_cast<int>(o.records));
  switch (r.status) {
    case kStatusSuccess:
      return report.Done("downloaded " + std::to_string(r.stored) + " users from " + LockText(lock.lockName) +
                         " on " + LinkText(link));
    case kStatusConnectionFailed:
      return report.Failed(LinkFailure(link));
    case kStatusNoRecord:
    // Both statuses mean the lock has no users to send, and both give exit code 3.
    case kStatusIdNotUsed:
      return report.Failed(kExitNoRecord, "no record", "no record: the lock lists no user");
    case kStatusTimeout:
      // Users received before the timeout are already stored, so the message gives their count
      // rather than reporting that nothing was done.
      return report.Failed(kExitNoLink, "timeout",
                           "no link: the lock stopped answering after " + std::to_string(r.stored) +
                               " users; they are stored, the list may lack others");
    default:
      return report.Failed(LockFailure(r.status, "to send its users"));
  }
}

// The settings alone, for the commands that need no database.
struct SettingsOnly {
  // Makes ConfigFile available only for the clock and status branch; the destructor releases it
  // when that branch returns or throws.
  SettingsOnly() { ConfigFile = std::make_unique<TConfigFile>(SiteDir() / "Orvo.ini"); }
  ~SettingsOnly() { ConfigFile.reset(); }
  SettingsOnly(const SettingsOnly&) = delete;
  SettingsOnly& operator=(const SettingsOnly&) = delete;
};

// A database's refusal: its cause first where the program knows it (a full
// disk, another program holding the file, a lost server), then the
// database's own words; the JSON names the cause and the engine's code.
int DatabaseFailed(Report& report, const db::Error& e, const std::string& after = {}) {
  // An empty cause means the program does not know it, and then the message is only the database's
  // own text followed by any suffix.
  const std::string cause = db::CauseText(e.Cause());
  if (!cause.empty()) report.Json().Add("cause", cause);
  if (!e.Code().empty()) report.Json().Add("code", e.Code());
  return report.Failed(kExitDatabaseError, "database error",
                       "database error: " + (cause.empty() ? "" : cause + ": ") + e.what() + after);
}

// The lock a command works with: --lock's, or this PC's current one. Its
// link settings and id are in use until the command is done.
int RunWithLock(const CliOptions& o, Report& report) {
  // An unknown --lock name is an argument error (2), while a missing current lock is another
  // failure (1), so a scheduled job can tell the two apart.
  const auto lock = o.lock ? TLocks().Find(*o.lock) : TLocks().Current();
  if (!lock && o.lock) {
    return report.Failed(kExitBadArguments, "unknown lock",
                         "there is no lock named \"" + *o.lock + "\" (orvo-cli locks lists them)");
  }
  if (!lock) {
    return report.Failed(kExitOtherFailure, "unknown lock",
                         "this PC's current lock is no longer in the site's list (another PC removed it); "
                         "run again to use the site's first lock");
  }
  report.AddLock(lock->lockName);
  // The lock's link settings and id stay in use until this returns, so every Run* below works
  // inside this scope.
  TUseLock use(*lock);
  switch (o.command) {
    case Command::Download: {
      if (!o.clear) return RunDownload(o, lock->lockName, report);
      // With --clear, RunClear runs only when the download stored everything, or found nothing
      // new; it receives the download's line and gives the exit code.
      return RunDownload(o, lock->lockName, report,
                         [&](const std::string& line) { return RunClear(lock->lockName, report, line); });
    }
    case Command::Clear:
      // This is called only to write this run's overrides, since RunClear is not given the
      // options.
      LinkForThisRun(o);
      return RunClear(lock->lockName, report);
    case Command::Users: return RunUsers(o, *lock, report);
    case Command::Clock: return RunClock(o, lock->lockName, report);
    // Only Status reaches this case with a lock: clock and status without --lock returned in
    // RunCommand.
    default: return RunStatus(o, lock->lockName, report);
  }
}

int RunOnDatabase(const CliOptions& o, Report& report) {
  std::string failure;
  const auto data = TData::Create(&failure);
  // The failure text comes from the database; the name shown is the database path, or the server
  // text after MaskedServerText.
  if (!data) {
    // The database's own words; the key is never among them.
    const TConfigFile config(SiteDir() / "Orvo.ini");
    const std::string server = config.DatabaseServer();
    const std::string name = server.empty() ? config.DatabasePath().string() : db::MaskedServerText(server);
    return report.Failed(kExitDatabaseError, "database error",
                         "database error: " + name + " cannot be opened: " + failure);
  }
  // The locks command needs the database but no chosen lock, so it is checked before a lock is
  // looked up.
  if (o.command == Command::Locks) return RunLocks(o, report);
  if (o.everyLock) return RunEveryLockDownload(o, report);
  return RunWithLock(o, report);
}

}  // namespace

int RunCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
  Report report(CommandName(o.command), o, out, err);
  report.Json().Add("folder", SiteDir().string());
  // The device library reads it when it opens the link.
  if (o.paced) setenv("ORVO_PACED", *o.paced ? "1" : "0", 1);
  if (o.traceFile) {
    try {
      // The trace is set up before any command, and if it fails the run stops with exit code 1
      // before the lock is touched.
      TraceProtocolTo(*o.traceFile);
    } catch (const std::exception& e) {
      return report.Failed(kExitOtherFailure, "log not written", e.what());
    }
  }

  try {
    // The clock and the link test of this PC's lock need no database: they
    // work while it is held or lost.
    if ((o.command == Command::Clock || o.command == Command::Status) && !o.lock) {
      SettingsOnly settings;
      // ConfigFile is set first, then the link settings and the lock's name are read from it.
      ReloadLinkSettings();
      const std::string lockName = ConfigFile->ReadCurrentLockName();
      report.AddLock(lockName);
      return o.command == Command::Clock ? RunClock(o, lockName, report) : RunStatus(o, lockName, report);
    }
    return RunOnDatabase(o, report);
  } catch (const TLockInUse& e) {
    // Catch order matters: TRecordNotStored is a db::Error, so it has to be caught before the
    // general case to keep its suffix.
    return report.Failed(kExitPortInUse, "in use", std::string(e.what()) + "; try again when it is done");
  } catch (const TRecordNotStored& e) {
    return DatabaseFailed(report, e, "; nothing is remembered, so the next download reads them again");
  } catch (const db::Error& e) {  // TBackupFailed among them
    return DatabaseFailed(report, e);
  } catch (const std::exception& e) {
    return report.Failed(kExitOtherFailure, "failure", e.what());
  }
}

}  // namespace orvo::cli
