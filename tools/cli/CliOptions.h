#pragma once
// The command line of orvo-cli, read into one value. Options may stand
// before or after the command; a value follows its option as the next
// argument or after '=' (--port 3, --port=3).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo::cli {

enum class Command { Help, Version, Download, Clock, Status };

struct CliOptions {
  Command command = Command::Help;

  // For this run only; Orvo.ini keeps its own.
  std::optional<std::string> folder;
  std::optional<std::uint8_t> port;
  std::optional<std::int32_t> baudRate;
  std::optional<std::uint8_t> machineId;
  bool json = false;
  std::optional<std::string> traceFile;

  // download: every record (as the window's "all records"), or a range
  // whose missing ends are the remembered number and the last record.
  bool all = false;
  std::optional<std::int32_t> from;
  std::optional<std::int32_t> to;

  // clock: set the lock's clock to the PC's first.
  bool sync = false;
};

// A command line that cannot be run: what is wrong, in one line.
class BadArguments : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// args without the program name. Throws BadArguments.
CliOptions ParseCommandLine(const std::vector<std::string>& args);

// The text of --help: the commands, the options and the exit codes.
std::string UsageText();

}  // namespace orvo::cli
