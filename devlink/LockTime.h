#pragma once
// The lock's clock format: six plain binary bytes, year minus 2000, month,
// day, hour, minute, second. Date-time values are days since 1899-12-30.

#include <array>
#include <cstdint>
#include <span>

#include "common/DateTimeValue.h"

namespace orvo::devlink {

using LockTime = std::array<std::uint8_t, 6>;

// The value rounded to the millisecond, then the fraction of a second
// dropped; the year goes as its last two digits.
LockTime EncodeLockTime(double value);

// The weekday of the value's date: 1 for Monday through 7 for Sunday.
std::uint8_t WeekdayByte(double value);

// Year 2000 plus the first byte; a month or day of 0 is taken as 1. A
// result that is no valid date and time gives 2000-01-01 00:00:00.
CivilDateTime LockTimeFields(std::span<const std::uint8_t, 6> bytes);
double DecodeLockTime(std::span<const std::uint8_t, 6> bytes);

}  // namespace orvo::devlink
