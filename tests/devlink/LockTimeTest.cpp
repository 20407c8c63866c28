// The lock's six clock bytes to and from date-time values.

#include <cmath>
#include <limits>

#include "devlink/LockTime.h"
#include "tests/devlink/ScriptedLock.h"

namespace orvo::test {
namespace {

using devlink::DecodeLockTime;
using devlink::EncodeLockTime;
using devlink::LockTime;

// The time fields default to zero, so a case can give just a date; the result is the date-time
// value the encoder takes.
double Value(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return ToDateTimeValue({y, mo, d, h, mi, s, ms});
}

// The hex must give at least six bytes, since the fixed-extent span is built on the data without a
// size check; the decoded value goes back to civil fields so cases compare field by field.
CivilDateTime Decoded(std::string_view hex) {
  const Bytes b = Hex(hex);
  return FromDateTimeValue(DecodeLockTime(std::span<const std::uint8_t, 6>(b.data(), 6)));
}

// Each field is a plain byte: 14:30 gives 0E 1E, and 1999-12-31 23:59:59 gives 63 0C 1F 17 3B 3B.
// The rounding case adds 0.6 ms to 59.999 s, which rounds up to 14:31:00, so the minute byte is
// 1F. NaN and 1e300 both encode as 1899-12-30.
TEST(LockTimeTest, Encode) {
  struct Case {
    const char* name;
    double value;
    const char* bytes;
  } cases[] = {
      {"plain binary, not BCD", Value(2009, 5, 1, 14, 30, 0), "09 05 01 0E 1E 00"},
      {"fraction dropped", Value(2009, 5, 1, 14, 30, 0, 999), "09 05 01 0E 1E 00"},
      {"rounded to the millisecond first",
       Value(2009, 5, 1, 14, 30, 59, 999) + 0.6 / 86400000.0, "09 05 01 0E 1F 00"},
      {"last two digits of 1999", Value(1999, 12, 31, 23, 59, 59), "63 0C 1F 17 3B 3B"},
      {"year 2100", Value(2100, 1, 2), "00 01 02 00 00 00"},
      {"no calendar date: taken as 1899-12-30", std::numeric_limits<double>::quiet_NaN(),
       "63 0C 1E 00 00 00"},
      {"far out of range: taken as 1899-12-30", 1e300, "63 0C 1E 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToHex(EncodeLockTime(c.value)), c.bytes);
  }
}

// The time of day does not move the day: 23:59 on Sunday 7 January 2024 still gives 7.
TEST(LockTimeTest, WeekdayRunsMondayOneToSundaySeven) {
  EXPECT_EQ(devlink::WeekdayByte(Value(2009, 5, 1, 14, 30)), 5);  // Friday
  EXPECT_EQ(devlink::WeekdayByte(Value(2024, 1, 7, 23, 59)), 7);  // Sunday
  EXPECT_EQ(devlink::WeekdayByte(Value(2024, 1, 8)), 1);          // Monday
}

// A year byte is added to 2000, so 99 gives 2099 and FF gives 2255. Month or day 0 reads as 1, and
// any impossible field gives the fallback 2000-01-01.
TEST(LockTimeTest, Decode) {
  const CivilDateTime fallback{2000, 1, 1, 0, 0, 0, 0};
  struct Case {
    const char* name;
    const char* bytes;
    CivilDateTime expected;
  } cases[] = {
      {"plain binary", "09 05 01 0E 1E 00", {2009, 5, 1, 14, 30, 0, 0}},
      {"year byte 99 is 2099", "63 0C 1F 00 00 00", {2099, 12, 31, 0, 0, 0, 0}},
      {"month 0 and day 0 are 1 January", "09 00 00 08 00 00", {2009, 1, 1, 8, 0, 0, 0}},
      {"year byte 255", "FF 02 1C 00 00 00", {2255, 2, 28, 0, 0, 0, 0}},
      {"month 13", "09 0D 01 00 00 00", fallback},
      {"31 April", "09 04 1F 00 00 00", fallback},
      {"29 February of a common year", "09 02 1D 00 00 00", fallback},
      {"hour 24", "09 05 01 18 00 00", fallback},
      {"minute 60", "09 05 01 00 3C 00", fallback},
      {"second 60", "09 05 01 00 00 3C", fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decoded(c.bytes), c.expected);
  }
}

// Only the last two year digits travel, so 1999 is sent as 63 and comes back as 2099.
TEST(LockTimeTest, YearBeforeTwoThousandComesBackAHundredYearsLater) {
  const LockTime sent = EncodeLockTime(Value(1999, 12, 31));
  EXPECT_EQ(FromDateTimeValue(DecodeLockTime(sent)), (CivilDateTime{2099, 12, 31, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace orvo::test
