// QDateTime to and from the device library's date-time value.
#include "app/store/DateTimeBridge.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/QtPrinters.h"
#include <stdexcept>

namespace orvo {
namespace {

TEST(DateTimeBridge, KnownValuesAndRoundTrips) {
  const QDateTime origin = WallClock(QDate(1899, 12, 30), QTime(0, 0));
  EXPECT_DOUBLE_EQ(QDateTimeToValue(origin), 0.0);
  // Values count days from 1899-12-30 with the time of day as the fraction: 1900-01-01 is two days
  // on and 18:00 is 0.75 of a day, giving 2.75.
  EXPECT_DOUBLE_EQ(QDateTimeToValue(WallClock(QDate(1900, 1, 1), QTime(18, 0))), 2.75);

  for (const QDateTime& t : {WallClock(QDate(2011, 3, 5), QTime(14, 7, 9)),
                             WallClock(QDate(2000, 1, 1), QTime(0, 0)),
                             WallClock(QDate(2099, 12, 31), QTime(23, 59, 59))}) {
    EXPECT_EQ(ValueToQDateTime(QDateTimeToValue(t)), t) << t.toString().toStdString();
  }
}

TEST(DateTimeBridge, AValueThatIsNoDateIsRefused) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -1e9, 1e9}) {
    EXPECT_THROW(ValueToQDateTime(v), std::runtime_error) << v;
  }
}

}  // namespace
}  // namespace orvo
