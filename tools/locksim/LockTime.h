#pragma once
// Lock time: six plain binary bytes, year minus 2000, month, day, hour,
// minute, second. The lock's clock is the PC's local clock plus an offset in
// seconds that setting the clock changes.

#include <cstdint>
#include <optional>

#include "common/DateTimeValue.h"

namespace orvo::locksim {

struct LockTime {
  std::uint8_t year = 0;  // years since 2000
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;

  friend bool operator==(const LockTime&, const LockTime&) = default;
};

constexpr int kLockTimeSize = 6;

void WriteLockTime(const LockTime& t, std::uint8_t* out);
LockTime ReadLockTime(const std::uint8_t* in);

CivilDateTime ToCivil(const LockTime& t);
// Nothing for a date outside 2000 to 2255, which six bytes cannot carry.
std::optional<LockTime> ToLockTime(const CivilDateTime& t);
bool IsValid(const LockTime& t);

// Whole seconds since 1899-12-30 00:00 of a valid date and time, and back.
std::int64_t ToSeconds(const CivilDateTime& t);
CivilDateTime FromSeconds(std::int64_t seconds);

// The PC's clock, local time, to the second.
CivilDateTime LocalNow();

// The lock's clock for a given offset, held inside what lock time can carry.
LockTime ClockTime(std::int64_t offsetSeconds);

}  // namespace orvo::locksim
