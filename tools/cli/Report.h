#pragma once
// What one command reports, and the words shared by the commands: the link
// as the operator reads it, and the failures of the link and of the lock.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/store/ConfigFile.h"
#include "app/store/DeviceStatus.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/Json.h"

namespace orvo::cli {

// The device a port number opens, by the serial library's own rule.
std::string PortDevice(std::uint8_t port);
// "COM1 (/dev/ttyUSB0)"
std::string PortName(const LinkSettings& link);
// "COM1 (/dev/ttyUSB0), 19200 baud, machine id 1"
std::string LinkText(const LinkSettings& link);
// The lock's name in quotes, or "the lock" for a lock without a name (the
// settings of a PC that never opened its site's lock list).
std::string LockText(const std::string& name);

// A run, or one lock's part of it, that did not succeed: its exit code,
// the JSON's outcome and the one line that says why.
struct Failure {
  int code = 0;
  std::string outcome;
  std::string message;
};

// A link that did not open: the port held by another program, a port that
// does not open, or a lock that does not answer. Read right after the
// operation, before the next one opens a port.
Failure LinkFailure(const LinkSettings& link);
// A lock's answer other than success to a command over an open link.
Failure LockFailure(DeviceStatus status, const std::string& what);

// On success a line (or the JSON object) on standard output; otherwise the
// JSON object still on standard output with --json, and always one line on
// standard error.
class Report {
 public:
  Report(const char* command, const CliOptions& options, std::ostream& out, std::ostream& err);

  JsonObject& Json() { return object_; }
  // "lock": the lock's name, null for a lock without one.
  void AddLock(const std::string& name);
  void AddLink(const LinkSettings& link);

  // summary: the line on standard output; none when empty (a run that
  // reported its lines as it went).
  int Done(const std::string& summary);
  int Failed(int code, const std::string& outcome, const std::string& text);
  int Failed(const Failure& f) { return Failed(f.code, f.outcome, f.message); }
  // A line of a run that reports as it goes (one line per lock), on
  // standard output without --json.
  void Line(const std::string& text);

 private:
  bool json_;
  bool trace_;
  std::ostream& out_;
  std::ostream& err_;
  JsonObject object_;
};

}  // namespace orvo::cli
