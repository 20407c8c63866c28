#include "tools/cli/Commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "app/store/DateTimeBridge.h"
#include "app/store/FolderHold.h"
#include "app/store/LockClock.h"
#include "app/store/LockGate.h"
#include "app/store/Locks.h"
#include "app/store/LockTypes.h"
#include "app/store/RecordDownload.h"
#include "app/store/Settings.h"
#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "app/store/UserDownload.h"
#include "common/IniFile.h"
#include "common/ProgramDir.h"
#include "db/Database.h"
#include "hcomm/PortSettings.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/Json.h"
#include "tools/cli/Outcome.h"

namespace orvo::cli {
namespace {

// The largest record number the lock's frames carry: the end of an open range.
constexpr std::int32_t kLastRecordNo = 4194303;

// The device a port number opens, by the serial library's own rule.
std::string PortDevice(std::uint8_t port) { return hcomm::LoadPortSettings(port).device; }

std::string PortName(const LinkSettings& link) {
  return "COM" + std::to_string(link.port) + " (" + PortDevice(link.port) + ")";
}

std::string LinkText(const LinkSettings& link) {
  return PortName(link) + ", " + std::to_string(link.baudRate) + " baud, machine id " +
         std::to_string(link.machineId);
}

std::string Text(const QDateTime& t) { return t.toString("yyyy-MM-dd HH:mm:ss").toStdString(); }

// What one run reports: on success a line (or the JSON object) on standard
// output; otherwise the JSON object still on standard output with --json,
// and always one line on standard error.
class Report {
 public:
  Report(const char* command, const CliOptions& options, std::ostream& out, std::ostream& err)
      : json_(options.json), trace_(options.traceFile.has_value()), out_(out), err_(err) {
    object_.Add("command", command);
  }

  JsonObject& Json() { return object_; }

  void AddLink(const LinkSettings& link) {
    object_.Add("port", static_cast<int>(link.port))
        .Add("device", PortDevice(link.port))
        .Add("baud", static_cast<std::int64_t>(link.baudRate))
        .Add("machineId", static_cast<int>(link.machineId));
  }

  int Done(const std::string& summary) {
    // A log that lost lines fails the run the log was asked for.
    if (trace_)
      if (const auto lost = CloseProtocolLog()) return Failed(kExitOtherFailure, "log not written", *lost);
    object_.Add("outcome", "success");
    out_ << (json_ ? object_.Text() : summary) << "\n";
    return kExitDone;
  }

  int Failed(int code, const std::string& outcome, const std::string& text) {
    const std::string message = OneLine(text);
    if (json_) {
      object_.Add("outcome", outcome).Add("error", message);
      out_ << object_.Text() << "\n";
    }
    err_ << "orvo-cli: " << message << "\n";
    return code;
  }

 private:
  bool json_;
  bool trace_;
  std::ostream& out_;
  std::ostream& err_;
  JsonObject object_;
};

// A link that did not open: the port held by another program, a port that
// does not open, or a lock that does not answer.
int LinkFailed(Report& report, const LinkSettings& link) {
  const int error = LockGate().LastPortError();
  if (error == EBUSY) {
    return report.Failed(kExitPortInUse, "port in use",
                         PortName(link) + " is in use by another program (OrvoManage or another orvo-cli); "
                                          "try again when it is done");
  }
  if (error != 0) {
    std::string hint;
    if (error == EACCES) hint = " (the user needs the group dialout)";
    if (error == ENOENT) hint = " (HComm.ini [ports] maps port numbers to devices)";
    return report.Failed(kExitNoLink, "no link",
                         "no link: " + PortName(link) + " cannot be opened: " + std::strerror(error) + hint);
  }
  return report.Failed(kExitNoLink, "no link", "no link: the lock did not answer on " + LinkText(link));
}

// A lock's answer other than success to a command over an open link.
int LockFailed(Report& report, DeviceStatus status, const std::string& what) {
  if (status == kStatusTimeout)
    return report.Failed(kExitNoLink, "timeout", "no link: the lock stopped answering " + what);
  return report.Failed(kExitLockRefused, "refused",
                       "the lock refused " + what + ": " + StatusText(status).toStdString() + " (status " +
                           std::to_string(status) + ")");
}

// The records of a lock whose clock held no date are stored with the lock's
// "invalid time"; the summary says how many.
std::string InvalidTimesText(int invalidTimes) {
  if (invalidTimes == 0) return {};
  return "; " + std::to_string(invalidTimes) +
         " of them have no valid time (the lock's clock held no date: check its battery and set it)";
}

// The link settings of Orvo.ini, with this run's overrides.
LinkSettings LinkForThisRun(const CliOptions& o) {
  ReloadLinkSettings();
  if (o.port) PortNo = *o.port;
  if (o.baudRate) BaudRate = *o.baudRate;
  if (o.machineId) MachineId = *o.machineId;
  return CurrentLink();
}

int RunStatus(const CliOptions& o, Report& report) {
  const LinkSettings link = LinkForThisRun(o);
  report.AddLink(link);
  const bool answered = TestLink(link);
  report.Json().Add("answered", answered);
  if (!answered) return LinkFailed(report, link);
  return report.Done(LinkText(link) + ": the lock answered");
}

int RunClock(const CliOptions& o, Report& report) {
  const LinkSettings link = LinkForThisRun(o);
  report.AddLink(link);
  if (o.sync) {
    const QDateTime now = QDateTime::currentDateTime();
    const DeviceStatus status = SetLockClock(WallClock(now.date(), now.time()));
    if (status == kStatusConnectionFailed) return LinkFailed(report, link);
    if (status != kStatusSuccess) return LockFailed(report, status, "to set its clock");
  }
  report.Json().Add("synced", o.sync);
  QDateTime lock;
  const DeviceStatus status = ReadLockClock(lock);
  const QDateTime now = QDateTime::currentDateTime();
  if (status == kStatusConnectionFailed) return LinkFailed(report, link);
  if (status != kStatusSuccess) return LockFailed(report, status, "to read its clock");

  const QDateTime pc = WallClock(now.date(), now.time());
  if (IsInvalidLockTime(lock)) {
    report.Json().Add("lockClock", nullptr).Add("pcClock", Text(pc)).Add("aheadSeconds", nullptr);
    return report.Failed(kExitClockInvalid, "clock invalid",
                         "the lock's clock does not hold a valid date and time (its battery may be flat); "
                         "orvo-cli clock --sync sets it from this PC");
  }
  const qint64 ahead = pc.secsTo(lock);
  report.Json().Add("lockClock", Text(lock)).Add("pcClock", Text(pc)).Add("aheadSeconds", static_cast<std::int64_t>(ahead));
  std::string difference = "the same as the PC's";
  if (ahead > 0) difference = std::to_string(ahead) + " s ahead of the PC's";
  if (ahead < 0) difference = std::to_string(-ahead) + " s behind the PC's";
  return report.Done(std::string(o.sync ? "set the lock's clock; it reads " : "lock clock ") + Text(lock) +
                     ", PC clock " + Text(pc) + ": " + difference);
}

int RunDownload(const CliOptions& o, Report& report) {
  const LinkSettings link = LinkForThisRun(o);
  report.AddLink(link);

  std::int32_t first = 0;
  std::int32_t upper = kAllRecordsUpper;
  if (!o.all) {
    if (o.from) {
      first = *o.from;
    } else {
      // New since the last download: from the remembered number.
      const auto lock = TLocks().Current();
      const std::int64_t n = lock && lock->nextRecord ? *lock->nextRecord : 0;
      first = static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, kLastRecordNo));
    }
    upper = o.to ? *o.to : kLastRecordNo;
    if (upper < first) {
      return report.Failed(kExitBadArguments, "range error",
                           "range error: --to " + std::to_string(upper) + " is below the remembered number " +
                               std::to_string(first));
    }
  }
  report.Json().Add("from", static_cast<std::int64_t>(first)).Add("to", static_cast<std::int64_t>(upper));

  const TRecordDownloadResult r = DownloadRecords(first, upper);
  report.Json()
      .Add("status", static_cast<int>(r.status))
      .Add("stored", r.stored)
      .Add("backedUp", r.backedUp)
      .Add("invalidTimes", r.invalidTimes)
      .Add("next", static_cast<std::int64_t>(r.next));
  switch (r.status) {
    case kStatusSuccess:
      return report.Done("downloaded " + std::to_string(r.stored) + " records from the lock on " +
                         LinkText(link) + ", " + std::to_string(r.backedUp) +
                         " new in the backup; the next download starts at " + std::to_string(r.next) +
                         InvalidTimesText(r.invalidTimes));
    case kStatusNoRecord:
      return report.Failed(kExitNoRecord, "no record",
                           "no record: the lock holds no record from " + std::to_string(first) +
                               (o.all || o.to ? " to " + std::to_string(upper) : std::string(" on")));
    case kStatusConnectionFailed:
      return LinkFailed(report, link);
    case kStatusTimeout:
      return report.Failed(kExitNoLink, "timeout",
                           "no link: the lock stopped answering after " + std::to_string(r.stored) +
                               " records; they are stored and backed up, the next download starts at " +
                               std::to_string(r.next));
    default:
      return LockFailed(report, r.status, "to send its records");
  }
}

int RunUsers(const CliOptions& o, Report& report) {
  const LinkSettings link = LinkForThisRun(o);
  report.AddLink(link);
  // The lock type says whether the lock's user numbers are stored plus 1.
  ApplyLockTypeFlag(ConfigFile->ReadLockType());
  const TUserDownloadResult r = DownloadUsers(o.records);
  report.Json()
      .Add("status", static_cast<int>(r.status))
      .Add("stored", r.stored)
      .Add("records", static_cast<int>(o.records));
  switch (r.status) {
    case kStatusSuccess:
      return report.Done("downloaded " + std::to_string(r.stored) + " users from the lock on " + LinkText(link));
    case kStatusConnectionFailed:
      return LinkFailed(report, link);
    case kStatusNoRecord:
    case kStatusIdNotUsed:
      return report.Failed(kExitNoRecord, "no record", "no record: the lock lists no user");
    case kStatusTimeout:
      return report.Failed(kExitNoLink, "timeout",
                           "no link: the lock stopped answering after " + std::to_string(r.stored) +
                               " users; they are stored, the list may lack others");
    default:
      return LockFailed(report, r.status, "to send its users");
  }
}

// The settings alone, for the commands that need no database.
struct SettingsOnly {
  SettingsOnly() { ConfigFile = std::make_unique<TConfigFile>(ProgramDir() / "Orvo.ini"); }
  ~SettingsOnly() { ConfigFile.reset(); }
  SettingsOnly(const SettingsOnly&) = delete;
  SettingsOnly& operator=(const SettingsOnly&) = delete;
};

// A database's refusal: its cause first where the program knows it (a full
// disk, another program holding the file, a lost server), then the
// database's own words; the JSON names the cause and the engine's code.
int DatabaseFailed(Report& report, const db::Error& e, const std::string& after = {}) {
  const std::string cause = db::CauseText(e.Cause());
  if (!cause.empty()) report.Json().Add("cause", cause);
  if (!e.Code().empty()) report.Json().Add("code", e.Code());
  return report.Failed(kExitDatabaseError, "database error",
                       "database error: " + (cause.empty() ? "" : cause + ": ") + e.what() + after);
}

}  // namespace

int RunCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
  const char* name = o.command == Command::Download ? "download"
                     : o.command == Command::Users  ? "users"
                     : o.command == Command::Clock  ? "clock"
                                                    : "status";
  Report report(name, o, out, err);
  if (o.traceFile) {
    try {
      TraceProtocolTo(*o.traceFile);
    } catch (const std::exception& e) {
      return report.Failed(kExitOtherFailure, "log not written", e.what());
    }
  }

  try {
    if (o.command == Command::Clock || o.command == Command::Status) {
      SettingsOnly settings;
      return o.command == Command::Clock ? RunClock(o, report) : RunStatus(o, report);
    }
    std::string failure;
    const auto data = TData::Create(&failure);
    if (!data) {
      // The database's own words; the key is never among them.
      const TConfigFile config(ProgramDir() / "Orvo.ini");
      const std::string server = config.DatabaseServer();
      const std::string name = server.empty() ? config.DatabasePath().string() : db::MaskedServerText(server);
      return report.Failed(kExitDatabaseError, "database error",
                           "database error: " + name + " cannot be opened: " + failure);
    }
    return o.command == Command::Users ? RunUsers(o, report) : RunDownload(o, report);
  } catch (const TLockInUse& e) {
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
