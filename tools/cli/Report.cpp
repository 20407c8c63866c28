/*
 * Formats link and failure texts and carries one command's result. Report starts its JsonObject
 * with the command and collects members through Json, AddLock and AddLink. Then one call to Done
 * or Failed writes the output and returns the exit code. Done first closes the --trace log and
 * becomes a Failed call if lines were lost. LinkFailure maps the errno left by LockGate's last
 * port open to an exit code, an outcome and a hint.
 */
#include "tools/cli/Report.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "app/store/LockGate.h"
#include "hcomm/PortSettings.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/Outcome.h"

namespace orvo::cli {

std::string PortDevice(std::uint8_t port) { return hcomm::LoadPortSettings(port).device; }

std::string PortName(const LinkSettings& link) {
  return "COM" + std::to_string(link.port) + " (" + PortDevice(link.port) + ")";
}

std::string LinkText(const LinkSettings& link) {
  return PortName(link) + ", " + std::to_string(link.baudRate) + " baud, machine id " +
         std::to_string(link.machineId);
}

std::string LockText(const std::string& name) { return name.empty() ? "the lock" : "\"" + name + "\""; }

Failure LinkFailure(const LinkSettings& link) {
  // Zero means the port did open, so the failure is a lock that did not answer.
  const int error = LockGate().LastPortError();
  if (error == EBUSY) {
    return {kExitPortInUse, "port in use",
            PortName(link) + " is in use by another program (OrvoManage or another orvo-cli); "
                             "try again when it is done"};
  }
  if (error != 0) {
    std::string hint;
    // Hints for a permission refusal and for a device path that does not exist.
    if (error == EACCES) hint = " (the user needs the group dialout)";
    if (error == ENOENT) hint = " (HComm.ini [ports] maps port numbers to devices)";
    return {kExitNoLink, "no link",
            "no link: " + PortName(link) + " cannot be opened: " + std::strerror(error) + hint};
  }
  return {kExitNoLink, "no link", "no link: the lock did not answer on " + LinkText(link)};
}

Failure LockFailure(DeviceStatus status, const std::string& what) {
  // A timeout counts as no link, like a port that failed to open. Any other status is a refusal,
  // given with its text and number.
  if (status == kStatusTimeout) return {kExitNoLink, "timeout", "no link: the lock stopped answering " + what};
  return {kExitLockRefused, "refused",
          "the lock refused " + what + ": " + StatusText(status).toStdString() + " (status " +
              std::to_string(status) + ")"};
}

Report::Report(const char* command, const CliOptions& options, std::ostream& out, std::ostream& err)
    : json_(options.json), trace_(options.traceFile.has_value()), out_(out), err_(err) {
  // Added in the constructor, so "command" is always the object's first member.
  object_.Add("command", command);
}

void Report::AddLock(const std::string& name) {
  if (name.empty())
    object_.Add("lock", nullptr);
  else
    object_.Add("lock", name);
}

void Report::AddLink(const LinkSettings& link) {
  object_.Add("port", static_cast<int>(link.port))
      .Add("device", PortDevice(link.port))
      .Add("baud", static_cast<std::int64_t>(link.baudRate))
      .Add("machineId", static_cast<int>(link.machineId));
}

int Report::Done(const std::string& summary) {
  // A log that lost lines fails the run the log was asked for.
  if (trace_)
    if (const auto lost = CloseProtocolLog()) return Failed(kExitOtherFailure, "log not written", *lost);
  // Added only after the log check, so a failed close reports outcome "log not written" and never
  // also "success".
  object_.Add("outcome", "success");
  if (json_)
    out_ << object_.Text() << "\n";
  else if (!summary.empty())
    out_ << summary << "\n";
  return kExitDone;
}

int Report::Failed(int code, const std::string& outcome, const std::string& text) {
  const std::string message = OneLine(text);
  if (json_) {
    // With --json the failure object still goes to standard output, before the standard-error
    // line.
    object_.Add("outcome", outcome).Add("error", message);
    out_ << object_.Text() << "\n";
  }
  err_ << "orvo-cli: " << message << "\n";
  return code;
}

void Report::Line(const std::string& text) {
  // Flushed so per-lock lines appear as each lock finishes, even when output is piped.
  if (!json_) out_ << text << "\n" << std::flush;
}

}  // namespace orvo::cli
