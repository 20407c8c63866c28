/*
 * Checks the round trip between a civil date-time and a day count whose whole part counts days
 * from 1899-12-30 and whose fraction is the time of day. It also checks rounding to the
 * millisecond, values with no calendar date, weekday numbers, validity and the fixed text form.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/DateTimeValue.h"

namespace orvo {
namespace {

TEST(DateTimeValue, KnownValues) {
  struct Case {
    CivilDateTime t;
    double value;
  } cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
      {{2000, 1, 1, 0, 0, 0, 0}, 36526.0},
      {{2009, 5, 1, 14, 30, 0, 0}, 39934.0 + 14.5 / 24},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
  };
  // For negative values the fraction still counts forward within the day: -1.25 is day -1
  // (1899-12-29) plus 0.25 of a day, so 06:00, not 18:00.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ToDateTimeValue(c.t), c.value) << FormatDateTime(c.t);
    EXPECT_EQ(FromDateTimeValue(c.value), c.t) << c.value;
  }
}

TEST(DateTimeValue, RoundsToTheMillisecond) {
  CivilDateTime t{2009, 5, 1, 14, 30, 0, 999};
  EXPECT_EQ(FromDateTimeValue(ToDateTimeValue(t)), t);
  // Half a millisecond short of midnight rounds into the next day.
  const double almostMidnight = 39934.0 + (86400000.0 - 0.4) / 86400000.0;
  EXPECT_EQ(FromDateTimeValue(almostMidnight), (CivilDateTime{2009, 5, 2, 0, 0, 0, 0}));
}

TEST(DateTimeValue, ValuesWithoutACalendarDateReadAsTheEpoch) {
  // 2958466.0 is the day after 9999-12-31 and -693595.0 lies before 0001-01-01, so each, like NaN
  // and infinity, gives the default value.
  for (double v : {1e300, -1e300, 2958466.0, -693595.0, std::nan(""), HUGE_VAL}) {
    EXPECT_EQ(FromDateTimeValue(v), CivilDateTime{}) << v;
  }
  EXPECT_EQ(FromDateTimeValue(2958465.5).year, 9999);
  EXPECT_EQ(FromDateTimeValue(-693593.0), (CivilDateTime{1, 1, 1, 0, 0, 0, 0}));
}

TEST(DateTimeValue, Weekday) {
  // Weekdays run from 1 for Monday to 7 for Sunday.
  EXPECT_EQ(Weekday({2009, 5, 1}), 5);   // Friday
  EXPECT_EQ(Weekday({2026, 12, 13}), 7); // Sunday
  EXPECT_EQ(Weekday({2026, 12, 14}), 1); // Monday
  EXPECT_EQ(Weekday({1899, 12, 30}), 6); // Saturday
}

TEST(DateTimeValue, Validity) {
  EXPECT_TRUE(IsValidDateTime({2024, 2, 29, 23, 59, 59, 999}));
  EXPECT_FALSE(IsValidDateTime({2023, 2, 29}));
  EXPECT_FALSE(IsValidDateTime({2009, 4, 31}));
  EXPECT_FALSE(IsValidDateTime({2009, 13, 1}));
  EXPECT_FALSE(IsValidDateTime({2009, 1, 1, 24}));
  EXPECT_FALSE(IsValidDateTime({2009, 1, 1, 0, 60}));
}

TEST(DateTimeValue, TextFormReadsExactlyWhatIsWritten) {
  const CivilDateTime t{2011, 3, 5, 14, 7, 9, 0};
  EXPECT_EQ(FormatDateTime(t), "2011-03-05 14:07:09");
  EXPECT_EQ(ParseDateTime("2011-03-05 14:07:09"), t);
  // Parsing takes only the exact zero-padded, space-separated form that FormatDateTime writes, and
  // it rejects impossible dates and times.
  for (const char* bad : {"2011-03-05", "2011-3-05 14:07:09", "2011-03-05T14:07:09",
                          "2011-02-30 00:00:00", "2011-03-05 24:00:00", " 2011-03-05 14:07:09",
                          "abcd-ef-gh ij:kl:mn", ""}) {
    EXPECT_FALSE(ParseDateTime(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace orvo
