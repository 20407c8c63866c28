#include "devlink/LockTime.h"

#include <cmath>

#include "common/RecTime.h"

namespace orvo::devlink {
namespace {

// 0001-01-01 and 9999-12-31 as date-time values. Outside them (and for NaN
// or infinity) a value has no calendar date; it is taken as 0, 1899-12-30
// 00:00, rather than overflow in the conversion.
constexpr double kFirstValue = -693593.0;
constexpr double kLastValue = 2958466.0;

CivilDateTime CalendarOf(double value) {
  if (!(value > kFirstValue && value < kLastValue)) value = 0.0;
  return FromDateTimeValue(value);
}

}  // namespace

LockTime EncodeLockTime(double value) {
  const CivilDateTime t = CalendarOf(value);
  return {static_cast<std::uint8_t>(t.year % 100), static_cast<std::uint8_t>(t.month),
          static_cast<std::uint8_t>(t.day),        static_cast<std::uint8_t>(t.hour),
          static_cast<std::uint8_t>(t.minute),     static_cast<std::uint8_t>(t.second)};
}

std::uint8_t WeekdayByte(double value) {
  return static_cast<std::uint8_t>(Weekday(CalendarOf(value)));
}

CivilDateTime LockTimeFields(std::span<const std::uint8_t, 6> bytes) {
  const CivilDateTime t{2000 + bytes[0],
                        bytes[1] == 0 ? 1 : bytes[1],
                        bytes[2] == 0 ? 1 : bytes[2],
                        bytes[3],
                        bytes[4],
                        bytes[5],
                        0};
  if (!IsValidDateTime(t)) return kInvalidRecTime;
  return t;
}

double DecodeLockTime(std::span<const std::uint8_t, 6> bytes) {
  return ToDateTimeValue(LockTimeFields(bytes));
}

}  // namespace orvo::devlink
