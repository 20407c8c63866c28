/*
 * Finishes a run outside a command's Report. OneLine flattens a message onto one line, and
 * ReportFailure writes the JSON failure object and the standard-error line from it. AsksForJson
 * scans the raw arguments when parsing has failed. CommandName supplies the JSON command name, and
 * CloseProtocolLog ends the trace log, turning its exception into a message.
 */
#include "tools/cli/Outcome.h"

#include <ostream>
#include <stdexcept>

#include "app/store/LockGate.h"
#include "tools/cli/Json.h"

namespace orvo::cli {

std::string OneLine(const std::string& message) {
  std::string line;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c != '\n' && c != '\r') {
      line += c;
      continue;
    }
    while (i + 1 < message.size() && (message[i + 1] == '\n' || message[i + 1] == '\r')) ++i;
    if (i + 1 < message.size() && !line.empty()) line += "; ";
  }
  return line;
}

int ReportFailure(bool json, const std::string& command, int code, const std::string& outcome,
                  const std::string& message, std::ostream& out, std::ostream& err) {
  const std::string line = OneLine(message);
  if (json) {
    JsonObject object;
    // An empty command means none is known, as for a command line that failed to parse.
    if (!command.empty()) object.Add("command", command);
    object.Add("outcome", outcome).Add("error", line);
    out << object.Text() << "\n";
  }
  // The standard-error line is written with or without --json.
  err << "orvo-cli: " << line << "\n";
  return code;
}

bool AsksForJson(const std::vector<std::string>& args) {
  // Only an exact "--json" counts.
  for (const std::string& arg : args)
    if (arg == "--json") return true;
  return false;
}

const char* CommandName(Command command) {
  switch (command) {
    case Command::Download: return "download";
    case Command::Users: return "users";
    case Command::Clock: return "clock";
    case Command::Status: return "status";
    case Command::Locks: return "locks";
    case Command::Clear: return "clear";
    case Command::Help: return "help";
    case Command::Version: return "version";
  }
  // A value outside the enum gives "", which ReportFailure treats as no command.
  return "";
}

std::optional<std::string> CloseProtocolLog() {
  try {
    // Passing an empty path here ends the log; a line that could not be written surfaces as the
    // exception.
    TraceProtocolTo("");
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

}  // namespace orvo::cli
