#include "tools/cli/CliOptions.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace orvo::cli {
namespace {

// The largest record number the lock's frames carry.
constexpr std::int64_t kLargestRecordNo = 4194303;

// A decimal number without sign or blanks, within [low, high].
std::int64_t Number(const std::string& option, const std::string& text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digitsOnly || ec != std::errc() || stop != end || value < low || value > high) {
    throw BadArguments(option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
                       ", not \"" + text + "\"");
  }
  return value;
}

std::int32_t BaudRate(const std::string& text) {
  const std::int64_t baud = Number("--baud", text, 1, 4000000);
  if (baud != 9600 && baud != 19200 && baud != 38400)
    throw BadArguments("--baud takes 9600, 19200 or 38400, not \"" + text + "\"");
  return static_cast<std::int32_t>(baud);
}

bool TakesValue(std::string_view option) {
  return option == "--folder" || option == "--port" || option == "--baud" || option == "--machine-id" ||
         option == "--trace" || option == "--from" || option == "--to" || option == "--records";
}

}  // namespace

namespace {

// What the words of a command line amount to before they are checked
// against each other.
struct Words {
  std::optional<std::string> command;
  bool help = false;
  bool version = false;
  std::vector<std::string> commandOnly;  // options that belong to one command
};

// The option at args[i] with its value: "--name=value", or "--name value"
// for an option that takes one (i then moves past the value).
std::pair<std::string, std::optional<std::string>> OptionAt(const std::vector<std::string>& args, std::size_t& i) {
  std::string arg = args[i];
  std::optional<std::string> value;
  if (arg.rfind("--", 0) != 0) return {arg, value};
  if (const auto eq = arg.find('='); eq != std::string::npos) {
    value = arg.substr(eq + 1);
    arg.resize(eq);
  }
  if (TakesValue(arg) && !value) {
    if (i + 1 >= args.size()) throw BadArguments(arg + " needs a value");
    value = args[++i];
  } else if (!TakesValue(arg) && value) {
    throw BadArguments(arg + " takes no value");
  }
  return {arg, value};
}

// An option of one command; false when arg is none of them.
bool CommandOption(const std::string& arg, const std::optional<std::string>& value, CliOptions& o) {
  if (arg == "--all") {
    o.all = true;
  } else if (arg == "--from") {
    o.from = static_cast<std::int32_t>(Number(arg, *value, 0, kLargestRecordNo));
  } else if (arg == "--to") {
    o.to = static_cast<std::int32_t>(Number(arg, *value, 1, kLargestRecordNo));
  } else if (arg == "--sync") {
    o.sync = true;
  } else if (arg == "--records") {
    o.records = static_cast<std::uint16_t>(Number(arg, *value, 1, 1000));
  } else {
    return false;
  }
  return true;
}

// An option of every command; false when arg is none of them.
bool CommonOption(const std::string& arg, const std::optional<std::string>& value, CliOptions& o, Words& w) {
  if (arg == "--help" || arg == "-h") {
    w.help = true;
  } else if (arg == "--version") {
    w.version = true;
  } else if (arg == "--folder") {
    if (value->empty()) throw BadArguments("--folder needs a folder");
    o.folder = *value;
  } else if (arg == "--port") {
    o.port = static_cast<std::uint8_t>(Number(arg, *value, 1, 255));
  } else if (arg == "--baud") {
    o.baudRate = BaudRate(*value);
  } else if (arg == "--machine-id") {
    o.machineId = static_cast<std::uint8_t>(Number(arg, *value, 1, 255));
  } else if (arg == "--json") {
    o.json = true;
  } else if (arg == "--trace") {
    if (value->empty()) throw BadArguments("--trace needs a file");
    o.traceFile = *value;
  } else {
    return false;
  }
  return true;
}

Command CommandNamed(const std::string& name) {
  if (name == "download") return Command::Download;
  if (name == "users") return Command::Users;
  if (name == "clock") return Command::Clock;
  if (name == "status") return Command::Status;
  throw BadArguments("unknown command \"" + name + "\" (download, users, clock or status)");
}

// Each command's own options with their command only, and ranges that make
// sense.
void CheckTogether(const CliOptions& o, const Words& w) {
  for (const std::string& option : w.commandOnly) {
    const bool fits = option == "--sync"      ? o.command == Command::Clock
                      : option == "--records" ? o.command == Command::Users
                                              : o.command == Command::Download;
    if (!fits) throw BadArguments(option + " does not belong to the command " + *w.command);
  }
  if (o.all && (o.from || o.to)) throw BadArguments("--all and --from/--to exclude each other");
  if (o.from && o.to && *o.to < *o.from)
    throw BadArguments("range error: --to " + std::to_string(*o.to) + " is below --from " + std::to_string(*o.from));
}

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions o;
  Words w;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto [arg, value] = OptionAt(args, i);
    if (CommonOption(arg, value, o, w)) continue;
    if (CommandOption(arg, value, o)) {
      w.commandOnly.push_back(arg);
    } else if (arg.rfind("-", 0) == 0) {
      throw BadArguments("unknown option " + arg);
    } else if (w.command) {
      throw BadArguments("one command at a time: \"" + *w.command + "\" and \"" + arg + "\"");
    } else {
      w.command = arg;
    }
  }

  if (w.help) return o;  // Command::Help
  if (w.version) {
    o.command = Command::Version;
    return o;
  }
  if (!w.command) throw BadArguments("no command given (download, users, clock or status)");
  o.command = CommandNamed(*w.command);
  CheckTogether(o, w);
  return o;
}

std::string UsageText() {
  return R"(usage: orvo-cli [OPTIONS] COMMAND [COMMAND OPTIONS]

OrvoManage from the command line: the same program folder (Orvo.ini, the
database, QXData.ini, HComm.ini) and the same store as the windows.

Commands:
  download [--all | --from N --to M]
        Download the lock's records into the database, add the new ones to
        the backup and remember where the next download starts, as the Lock
        Record window does. Without options: the records from the remembered
        number on, that is those new since the last download. --all: every
        record (0 to 500000, as "all records" in the window). --from and
        --to: a range (0 to 4194303); a missing end is the remembered number
        or the last record.
  users [--records N]
        Download the lock's users into the database as the User Manage
        window does: every user the lock lists is marked present, those the
        database lacks are added unnamed ("N"). --records: the most users to
        download, 1 to 1000 (default 1000).
  clock [--sync]
        Show the lock's clock beside the PC's. --sync first sets the lock's
        clock to the PC's.
  status
        Test the link: port, baud rate, machine id, whether the lock answered.

Options:
  --folder DIR      the program folder (default: the folder of orvo-cli)
  --port N          serial port number for this run, 1 to 255 (1 = COM1)
  --baud N          baud rate for this run: 9600, 19200 or 38400
  --machine-id N    the lock's machine id for this run, 1 to 255
                    (--port, --baud and --machine-id never change Orvo.ini)
  --json            print the result as one JSON object, failures included
  --trace FILE      append the protocol log of this run to FILE
  --help            this text
  --version         the version

Exit codes:
  0  done
  1  a file could not be read or written (a settings file, an exchange
     file, the protocol log)
  2  bad arguments
  3  no record: the lock holds no record in the range (nothing new)
  4  no link: the port cannot be opened, or the lock does not answer or
     stopped answering
  5  the serial port is in use by another program (OrvoManage or another
     orvo-cli); try again later
  6  the lock refused the command
  7  database error

Errors go to the standard error as one line.
)";
}

}  // namespace orvo::cli
