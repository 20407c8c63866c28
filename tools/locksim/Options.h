#pragma once
// The simulator's command line.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo::locksim {

enum class Fault { kSilent, kWrongCode, kShort, kBadTime, kSilentClock, kBadClock };

struct Options {
  std::uint8_t machineId = 1;
  std::string link;           // symlink to the pseudo-terminal, when given
  std::string stateFile;      // load from and save to, when given
  std::uint32_t records = 0;  // sample lock size, when no state exists yet
  std::uint32_t users = 0;
  std::uint64_t seed = 1;
  std::vector<Fault> faults;
  std::optional<std::uint64_t> silentAfter;
  std::optional<std::uint64_t> offAfter;
  // Seconds the lock's clock runs ahead of the PC's (behind when
  // negative), set at start over what the state file holds.
  std::optional<std::int64_t> clockOffset;
  unsigned delayMs = 0;
  bool baudPace = false;  // bytes on the line no faster than its baud rate
  bool verbose = false;
  bool help = false;

  bool Has(Fault f) const;
};

// A command line that cannot be used; the text says why.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads argv[1..]; throws UsageError.
Options ParseOptions(int argc, const char* const* argv);

std::string HelpText();

}  // namespace orvo::locksim
