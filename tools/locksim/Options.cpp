/*
 * Turns argv into Options. The three flags without a value are matched by name first. Every other
 * argument is looked up in a table of setters and takes its value after '=' or from the next
 * argument. Each setter checks its range through Number or Offset, which throw UsageError naming
 * the option, the allowed range and the text given. One check across options runs after the loop.
 */
#include "tools/locksim/Options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

#include "tools/locksim/LockState.h"

namespace orvo::locksim {
namespace {

// Accepts digits only: from_chars takes no sign or spaces, so "-1", "+5" and "5x" all fail, and a
// value past 64 bits fails with result_out_of_range. For example "--delay 60001" parses but is
// above max and throws.
std::uint64_t Number(const std::string& option, const std::string& text, std::uint64_t min,
                     std::uint64_t max) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < min || v > max)
    throw UsageError(option + " needs a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not \"" + text + "\"");
  return v;
}

// Seconds with an optional sign, within about 250 years either way: enough
// to reach any lock time from any PC clock.
std::int64_t Offset(const std::string& option, const std::string& text) {
  // 8,000,000,000 seconds is about 253 years, close to the 256 years that lock time spans.
  constexpr std::int64_t kMost = 8'000'000'000LL;
  std::int64_t v = 0;
  // A leading '+' is stepped over because from_chars does not take one, while a leading '-' is
  // left for from_chars. begin == end rejects an empty text or a lone "+".
  const char* begin = text.data() + (text.rfind('+', 0) == 0 ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || begin == end || v < -kMost || v > kMost)
    throw UsageError(option + " needs seconds from -" + std::to_string(kMost) + " to " + std::to_string(kMost) +
                     ", not \"" + text + "\"");
  return v;
}

Fault FaultKind(const std::string& text) {
  // An unknown name throws a message that lists every kind the table holds.
  static const std::map<std::string, Fault> kKinds = {{"silent", Fault::kSilent},
                                                      {"wrong-code", Fault::kWrongCode},
                                                      {"short", Fault::kShort},
                                                      {"bad-time", Fault::kBadTime},
                                                      {"silent-clock", Fault::kSilentClock},
                                                      {"bad-clock", Fault::kBadClock}};
  const auto it = kKinds.find(text);
  if (it == kKinds.end())
    throw UsageError("--fault needs silent, wrong-code, short, bad-time, silent-clock or bad-clock, not \"" +
                     text + "\"");
  return it->second;
}

}  // namespace

// A fault given more than once still counts just once here.
bool Options::Has(Fault f) const { return std::find(faults.begin(), faults.end(), f) != faults.end(); }

Options ParseOptions(int argc, const char* const* argv) {
  Options o;
  using Setter = std::function<void(const std::string& option, const std::string& value)>;
  // Each setter writes into o through the reference capture. The casts come after Number has
  // checked the range, so no value is cut short. Machine id and --off-after start at 1, so 0 is
  // refused for both.
  const std::map<std::string, Setter> withValue = {
      {"--machine-id",
       [&](auto& n, auto& v) { o.machineId = static_cast<std::uint8_t>(Number(n, v, 1, 255)); }},
      {"--link", [&](auto&, auto& v) { o.link = v; }},
      {"--state", [&](auto&, auto& v) { o.stateFile = v; }},
      {"--records",
       [&](auto& n, auto& v) { o.records = static_cast<std::uint32_t>(Number(n, v, 0, kMaxRecordNumber)); }},
      {"--users", [&](auto& n, auto& v) { o.users = static_cast<std::uint32_t>(Number(n, v, 0, 65535)); }},
      {"--seed", [&](auto& n, auto& v) { o.seed = Number(n, v, 0, UINT64_MAX); }},
      {"--fault", [&](auto&, auto& v) { o.faults.push_back(FaultKind(v)); }},
      {"--silent-after", [&](auto& n, auto& v) { o.silentAfter = Number(n, v, 0, UINT64_MAX); }},
      {"--off-after", [&](auto& n, auto& v) { o.offAfter = Number(n, v, 1, UINT64_MAX); }},
      {"--clock-offset", [&](auto& n, auto& v) { o.clockOffset = Offset(n, v); }},
      {"--delay", [&](auto& n, auto& v) { o.delayMs = static_cast<unsigned>(Number(n, v, 0, 60000)); }},
  };

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--verbose") {
      o.verbose = true;
      continue;
    }
    if (arg == "--baud-pace") {
      o.baudPace = true;
      continue;
    }
    std::optional<std::string> value;
    // Only an argument that starts with "--" and contains '=' is split, at its first '=':
    // "--seed=7" gives option "--seed" and value "7", and "--link=a=b" gives value "a=b".
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const auto it = withValue.find(arg);
    if (it == withValue.end()) throw UsageError("unknown option \"" + arg + "\" (see --help)");
    // Without '=', the next argument is taken as the value as it stands, even when it starts with
    // "--".
    if (!value) {
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      value = argv[++i];
    }
    // A later copy of an option overrides an earlier one, except --fault, whose setter appends.
    it->second(arg, *value);
  }
  // Only the two strings are compared, so different spellings of the same file pass. An empty
  // --link is never compared.
  if (!o.link.empty() && o.link == o.stateFile) throw UsageError("--link and --state name the same file");
  return o;
}

std::string HelpText() {
  return R"(Usage: orvo-locksim [OPTION]...
A simulated door lock on a pseudo-terminal. Prints the terminal's path as the
first line of its output, then answers the lock's serial command protocol on
it until SIGTERM or SIGINT.

  --machine-id N     answer as machine id N, 1 to 255 (default 1)
  --link PATH        make PATH a symlink to the terminal (an old symlink is
                     replaced; a regular file is never touched); removed at
                     the end
  --state FILE       load the lock from FILE (and FILE.records, the record
                     log) when it exists, and save every change to them
  --records N        sample lock: N records (used when FILE does not exist
                     yet, or without --state; default 0)
  --users N          sample lock: N users with ids 1 to N (default 0)
  --seed N           seed of the sample lock (default 1)
  --fault KIND       misbehave; may be given more than once:
                       silent      answer nothing
                       wrong-code  reply with another command's code
                       short       send only the first half of each reply
                       bad-time    record and clock times that are not valid
                                   dates (month 13, hour 24, ...)
                       silent-clock  answer nothing to a clock reading
                       bad-clock   a clock that is not a valid date; the
                                   records keep theirs
  --clock-offset S   the lock's clock runs S seconds ahead of the PC's
                     (behind when negative), over what FILE holds
  --silent-after N   answer the first N frames, then nothing
  --off-after N      answer the first N frames, then switch off as SIGUSR1
                     does (SIGUSR2 switches the lock on again)
  --delay MS         wait MS milliseconds before each reply (default 0)
  --baud-pace        keep the pace of a real line at the baud rate the
                     program opened the terminal with, ten bits a byte:
                     each frame is taken as arriving in its time on the
                     line, and reply bytes leave no faster than the line
                     carries them
  --verbose          log every frame and reply on the error output
  --help             show this text

Signals: SIGUSR1 switches the lock off (it answers nothing), SIGUSR2 switches
it on again; the terminal stays open meanwhile. SIGHUP makes the lock take
new events from FILE.new beside the --state FILE (the record log's format;
the lock numbers them on from its last record, from 1 after a clear) and
remove that file once they are saved.
)";
}

}  // namespace orvo::locksim
