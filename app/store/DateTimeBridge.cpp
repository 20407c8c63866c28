/*
 * Converts between QDateTime and the device library's double day count by splitting a QDateTime
 * into civil fields and handing them to the common/ calendar code. ValueToQDateTime range-checks
 * the value first and builds every result through WallClock, so it always comes back in Qt::UTC.
 */
#include "app/store/DateTimeBridge.h"

#include <cmath>
#include <stdexcept>

#include "common/DateTimeValue.h"
#include "common/RecTime.h"

namespace orvo {

double QDateTimeToValue(const QDateTime& t) {
  const QDate d = t.date();
  const QTime c = t.time();
  return ToDateTimeValue(CivilDateTime{d.year(), d.month(), d.day(), c.hour(), c.minute(),
                                       c.second(), c.msec()});
}

QDateTime ValueToQDateTime(double value) {
  // Days from 0001-01-01 to 9999-12-31 around the 1899-12-30 origin.
  constexpr double kFirst = -693593.0;
  constexpr double kLast = 2958466.0;
  // Both bounds are exclusive, so a value equal to either one throws. NaN and infinities throw
  // too, before FromDateTimeValue ever sees them.
  if (!std::isfinite(value) || value <= kFirst || value >= kLast)
    throw std::runtime_error("the date-time value " + std::to_string(value) + " is not a date");
  const CivilDateTime c = FromDateTimeValue(value);
  return WallClock(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second, c.millisecond));
}

QDateTime WallClock(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

bool IsInvalidLockTime(const QDateTime& t) {
  const QDate d = t.date();
  const QTime c = t.time();
  // Milliseconds are passed as 0, so a time that differs from the invalid one only in its
  // milliseconds still counts as invalid.
  return IsInvalidRecTime({d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second(), 0});
}

}  // namespace orvo
