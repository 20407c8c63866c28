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

enum class Command { Help, Version, Download, Users, Clock, Status, Locks, Clear };

// What the command locks does with the site's list of locks.
enum class LocksAction { List, Add, Rename, Remove };

struct CliOptions {
  Command command = Command::Help;

  std::optional<std::string> folder;
  // The lock the command works with, by name; without it, this PC's
  // current lock (Orvo.ini [Sys] lockname).
  std::optional<std::string> lock;
  // For this run only; the lock list and Orvo.ini keep their own. For
  // locks add, the new lock's settings.
  std::optional<std::uint8_t> port;
  std::optional<std::int32_t> baudRate;
  std::optional<std::uint8_t> machineId;
  bool json = false;
  std::optional<std::string> traceFile;
  // For this run only: read each reply as soon as it is complete (true) or
  // sleep each command's whole wait (false); QXData.ini [timing] paced
  // otherwise.
  std::optional<bool> paced;

  // download: every record (as the window's "all records"), or a range
  // whose missing ends are the remembered number and the last record.
  bool all = false;
  // download: every lock of the site, one after another.
  bool everyLock = false;
  // download: set each lock's clock from the PC after its records.
  bool syncClock = false;
  // download: then clear the lock, when every record it holds is stored.
  bool clear = false;
  std::optional<std::int32_t> from;
  std::optional<std::int32_t> to;

  // users: the most users to download (the user that passes it is stored,
  // then the download stops), as "records" in the User Manage window.
  std::uint16_t records = 1000;

  // clock: set the lock's clock to the PC's first.
  bool sync = false;

  // locks: the action and its names (add NAME, rename OLD NEW, remove
  // NAME); --lock-type for add.
  LocksAction locksAction = LocksAction::List;
  std::vector<std::string> lockNames;
  std::optional<std::uint16_t> lockType;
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
