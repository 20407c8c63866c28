/*
 * Turns a command line into CliOptions in two stages. First, one pass over the words splits each
 * into option and value; common options, then per-command options, may claim it, and any other
 * bare word is the command or, after locks, one of its operands. Then the command name is
 * resolved, the locks action read, and options are checked against the command and against each
 * other. Every rejection throws BadArguments with a one-line message. UsageText holds the help the
 * same rules are described in.
 */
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
  // from_chars would accept a leading minus and stop at the first non-digit, so the digit-only
  // test rejects "-5", "+5", " 5" and "" before the range is checked; a value too big for int64
  // fails through ec, and "0" for --to fails the low bound of 1.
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
  // The wide range first gives non-numbers the generic message; only then are the three rates
  // picked out, so "4800" gets the baud-specific one.
  const std::int64_t baud = Number("--baud", text, 1, 4000000);
  if (baud != 9600 && baud != 19200 && baud != 38400)
    throw BadArguments("--baud takes 9600, 19200 or 38400, not \"" + text + "\"");
  return static_cast<std::int32_t>(baud);
}

// Only these options consume a value: in "--name value" form the next word, and any of them given
// as "--name=" then gets an empty value.
bool TakesValue(std::string_view option) {
  return option == "--folder" || option == "--port" || option == "--baud" || option == "--machine-id" ||
         option == "--trace" || option == "--from" || option == "--to" || option == "--records" ||
         option == "--lock" || option == "--lock-type";
}

}  // namespace

namespace {

// What the words of a command line amount to before they are checked
// against each other.
struct Words {
  std::optional<std::string> command;
  std::vector<std::string> operands;  // the words after locks
  bool help = false;
  bool version = false;
  std::vector<std::string> commandOnly;  // options that belong to one command
};

// The option at args[i] with its value: "--name=value", or "--name value"
// for an option that takes one (i then moves past the value).
std::pair<std::string, std::optional<std::string>> OptionAt(const std::vector<std::string>& args, std::size_t& i) {
  std::string arg = args[i];
  std::optional<std::string> value;
  // Words without a leading "--", such as commands, lock names and "-h", come back unchanged with
  // no value.
  if (arg.rfind("--", 0) != 0) return {arg, value};
  // "--port=3" splits into "--port" and "3"; "--folder=" yields an empty value, which the option's
  // own check then rejects.
  if (const auto eq = arg.find('='); eq != std::string::npos) {
    value = arg.substr(eq + 1);
    arg.resize(eq);
  }
  if (TakesValue(arg) && !value) {
    if (i + 1 >= args.size()) throw BadArguments(arg + " needs a value");
    // The next word is taken whatever it looks like: "--trace --json" makes "--json" the trace
    // file.
    value = args[++i];
  } else if (!TakesValue(arg) && value) {
    // A flag given with "=", such as "--json=1", is refused here.
    throw BadArguments(arg + " takes no value");
  }
  return {arg, value};
}

// An option of one command; false when arg is none of them.
bool CommandOption(const std::string& arg, const std::optional<std::string>& value, CliOptions& o) {
  // Every value dereferenced below belongs to an option TakesValue lists, for which OptionAt has
  // already supplied one or thrown.
  if (arg == "--all") {
    o.all = true;
  } else if (arg == "--from") {
    // --from may be 0 while --to starts at 1; the ranges keep each value within the field's type,
    // as 1000 within uint16 and 255 within uint8.
    o.from = static_cast<std::int32_t>(Number(arg, *value, 0, kLargestRecordNo));
  } else if (arg == "--to") {
    o.to = static_cast<std::int32_t>(Number(arg, *value, 1, kLargestRecordNo));
  } else if (arg == "--sync") {
    o.sync = true;
  } else if (arg == "--records") {
    o.records = static_cast<std::uint16_t>(Number(arg, *value, 1, 1000));
  } else if (arg == "--sync-clock") {
    o.syncClock = true;
  } else if (arg == "--every-lock") {
    o.everyLock = true;
  } else if (arg == "--clear") {
    o.clear = true;
  } else if (arg == "--lock-type") {
    o.lockType = static_cast<std::uint16_t>(Number(arg, *value, 0, 65535));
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
    // An empty folder, lock name or trace file can only come from the "--name=" form or an empty
    // argument word.
    if (value->empty()) throw BadArguments("--folder needs a folder");
    o.folder = *value;
  } else if (arg == "--lock") {
    if (value->empty()) throw BadArguments("--lock needs the name of a lock");
    o.lock = *value;
  } else if (arg == "--port") {
    o.port = static_cast<std::uint8_t>(Number(arg, *value, 1, 255));
  } else if (arg == "--baud") {
    o.baudRate = BaudRate(*value);
  } else if (arg == "--machine-id") {
    o.machineId = static_cast<std::uint8_t>(Number(arg, *value, 1, 255));
  } else if (arg == "--json") {
    o.json = true;
  } else if (arg == "--paced" || arg == "--fixed") {
    // Repeating the same choice passes; the other one after it fails: "--paced --paced" is fine,
    // "--paced --fixed" throws.
    if (o.paced && *o.paced != (arg == "--paced")) throw BadArguments("--paced and --fixed exclude each other");
    o.paced = arg == "--paced";
  } else if (arg == "--trace") {
    if (value->empty()) throw BadArguments("--trace needs a file");
    o.traceFile = *value;
  } else {
    return false;
  }
  return true;
}

// Names must match exactly, case included: "Download" is an unknown command.
Command CommandNamed(const std::string& name) {
  if (name == "download") return Command::Download;
  if (name == "users") return Command::Users;
  if (name == "clock") return Command::Clock;
  if (name == "status") return Command::Status;
  if (name == "locks") return Command::Locks;
  if (name == "clear") return Command::Clear;
  throw BadArguments("unknown command \"" + name + "\" (download, clear, users, clock, status or locks)");
}

// The words after locks: the action and the names it takes.
void ReadLocksAction(const std::vector<std::string>& words, CliOptions& o) {
  struct Action {
    const char* word;
    LocksAction action;
    std::size_t names;
    const char* usage;
  };
  static constexpr Action kActions[] = {
      {"list", LocksAction::List, 0, "locks"},
      {"add", LocksAction::Add, 1, "locks add NAME --port N"},
      {"rename", LocksAction::Rename, 2, "locks rename OLD NEW"},
      {"remove", LocksAction::Remove, 1, "locks remove NAME"},
  };
  // No words after locks leaves locksAction as CliOptions sets it.
  if (words.empty()) return;  // the list
  for (const Action& a : kActions) {
    if (words.front() != a.word) continue;
    // The word count must be the action plus its names: "locks add A B" throws with the add usage
    // line.
    if (words.size() != a.names + 1) throw BadArguments(std::string("usage: orvo-cli ") + a.usage);
    o.locksAction = a.action;
    o.lockNames.assign(words.begin() + 1, words.end());
    return;
  }
  throw BadArguments("unknown locks action \"" + words.front() + "\" (add, rename or remove)");
}

// What --lock, --every-lock and the link settings allow beside them.
void CheckLockChoice(const CliOptions& o) {
  // Any of port, baud rate or machine id given counts as link settings.
  const bool linkGiven = o.port || o.baudRate || o.machineId;
  if (o.command == Command::Locks) {
    if (o.lock) throw BadArguments("--lock does not belong to the command locks; the lock is named after the action");
    const bool adding = o.locksAction == LocksAction::Add;
    // Only locks add takes link settings and a lock type, and it needs the port; "locks list
    // --port 3" is refused.
    if (!adding && (linkGiven || o.lockType))
      throw BadArguments("--port, --baud, --machine-id and --lock-type go with locks add");
    if (adding && !o.port) throw BadArguments("locks add needs --port N, the serial port the lock hangs on");
  }
  // These hold for every command, though --every-lock and --clear pass CheckTogether's per-command
  // check only with download.
  if (o.everyLock && o.clear)
    throw BadArguments("--clear clears one lock: run download --clear --lock NAME for each lock");
  if (o.everyLock && o.lock) throw BadArguments("--every-lock and --lock exclude each other");
  if (o.everyLock && linkGiven)
    throw BadArguments("--every-lock reads each lock with its own settings: no --port, --baud or --machine-id");
}

// Each command's own options with their command only, and ranges that make
// sense.
void CheckTogether(const CliOptions& o, const Words& w) {
  for (const std::string& option : w.commandOnly) {
    // Options not named here belong to download: --all, --from, --to, --sync-clock, --every-lock
    // and --clear, so "clock --all" throws. w.command is set, since ParseCommandLine checked it
    // before calling.
    const bool fits = option == "--sync"        ? o.command == Command::Clock
                      : option == "--records"   ? o.command == Command::Users
                      : option == "--lock-type" ? o.command == Command::Locks
                                                : o.command == Command::Download;
    if (!fits) throw BadArguments(option + " does not belong to the command " + *w.command);
  }
  // A range and --all are exclusive even when only one end of the range is given.
  if (o.all && (o.from || o.to)) throw BadArguments("--all and --from/--to exclude each other");
  // "--from 10 --to 5" fails; equal ends, a one-record range, pass.
  if (o.from && o.to && *o.to < *o.from)
    throw BadArguments("range error: --to " + std::to_string(*o.to) + " is below --from " + std::to_string(*o.from));
  CheckLockChoice(o);
}

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions o;
  Words w;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto [arg, value] = OptionAt(args, i);
    // Common options are tried first, so they may stand before or after the command.
    if (CommonOption(arg, value, o, w)) continue;
    if (CommandOption(arg, value, o)) {
      // Recorded by name and checked once the command is known, so "--sync clock" and "clock
      // --sync" both parse.
      w.commandOnly.push_back(arg);
    } else if (arg.rfind("-", 0) == 0) {
      throw BadArguments("unknown option " + arg);
    } else if (w.command && *w.command == "locks") {
      w.operands.push_back(arg);
    } else if (w.command) {
      // A second bare word for any other command is refused: "download users" throws.
      throw BadArguments("one command at a time: \"" + *w.command + "\" and \"" + arg + "\"");
    } else {
      w.command = arg;
    }
  }

  // --help returns before every check, even with no command, an unknown one or --version beside
  // it; o.command keeps its default.
  if (w.help) return o;  // Command::Help
  if (w.version) {
    o.command = Command::Version;
    return o;
  }
  if (!w.command) throw BadArguments("no command given (download, clear, users, clock, status or locks)");
  o.command = CommandNamed(*w.command);
  // The operands are only read for locks; other commands never collect any.
  if (o.command == Command::Locks) ReadLocksAction(w.operands, o);
  CheckTogether(o, w);
  return o;
}

// The ranges it gives (0 to 4194303, 1 to 1000, 1 to 255, the three baud rates) are those Number,
// BaudRate and CommandOption enforce above.
std::string UsageText() {
  return R"(usage: orvo-cli [OPTIONS] COMMAND [COMMAND OPTIONS]

OrvoManage from the command line: the same site folder (Orvo.ini, the
database, QXData.ini, HComm.ini) and the same store as the windows.

Commands:
  download [--all | --from N --to M] [--every-lock | --clear] [--sync-clock]
        Download the lock's records into the database, add the new ones to
        the backup and remember where the lock's next download starts, as
        the Lock Record window does. Then the lock's clock is read: a clock
        further from the PC's than Orvo.ini [clock] warn_minutes (default
        2; 0: always), one without a valid date, or one that does not
        answer gets a line of its own, and the exit code stays the
        download's. --sync-clock: set the lock's clock from the PC after
        its records. Without options: the records from the
        number the lock remembers on, that is those new since its last
        download. --all: every record (0 to 500000, as "all records" in the
        window). --from and --to: a range (0 to 4194303); a missing end is
        the remembered number or the last record. --every-lock: every lock
        of the site, one after another, each from its own remembered number
        (or the range given), one line per lock; done when every lock
        answered (nothing new is no failure), else the exit code of the
        first lock that failed. --clear: then clear the lock as clear
        does (one lock at a time).
  clear
        Clear the lock's records, only when every record it holds is
        downloaded: checked on the same link just before the clear (the
        lock holds no record from the number it remembers on). Otherwise
        nothing is cleared (exit 8). A record the lock makes between that
        check and the clear is lost with the clear. The next download
        starts from the lock's first record again.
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
  locks
        List the site's locks: name, port, baud rate, machine id, lock type
        and the number the next download starts from; * marks this PC's
        current lock.
  locks add NAME --port N [--baud B] [--machine-id M] [--lock-type T]
        Add a lock (defaults: 19200 baud, machine id 1, lock type 3418).
  locks rename OLD NEW
  locks remove NAME
        Remove a lock from the list; its records stay. The last lock stays.

Options:
  --folder DIR      the site folder (default: ORVO_HOME, else the folder of
                    orvo-cli, or for the Debian package ~/.local/share/OrvoManage)
  --lock NAME       the lock to work with (default: this PC's current lock,
                    Orvo.ini [Sys] lockname)
  --port N          serial port number for this run, 1 to 255 (1 = COM1)
  --baud N          baud rate for this run: 9600, 19200 or 38400
  --machine-id N    the lock's machine id for this run, 1 to 255
                    (--port, --baud and --machine-id change neither the lock
                    list nor Orvo.ini)
  --paced           read each reply as soon as it is complete, for this run
  --fixed           sleep each command's whole wait, for this run (both:
                    QXData.ini [timing] paced otherwise)
  --json            print the result as one JSON object, failures included
  --trace FILE      append the protocol log of this run to FILE
  --help            this text
  --version         the version

Exit codes:
  0  done
  1  a file could not be read or written (a settings file, an exchange
     file, the protocol log)
  2  bad arguments: also an unknown --lock, and a lock name that is empty
     or taken, a lock that is not there or the last lock (locks)
  3  no record: the lock holds no record in the range (nothing new)
  4  no link: the port cannot be opened, or the lock does not answer or
     stopped answering
  5  the serial port is in use by another program (OrvoManage or another
     orvo-cli); try again later
  6  the lock refused the command
  7  database error
  8  records not downloaded, nothing cleared (clear, download --clear)
  9  clock: the lock's clock holds no valid date and time

Errors go to the standard error as one line.
)";
}

}  // namespace orvo::cli
