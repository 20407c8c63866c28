#pragma once
// QDateTime inside the program, the double of days since 1899-12-30 at the
// device library's boundary; the calendar arithmetic is common/'s.

#include <QDateTime>

namespace orvo {

// The lock keeps wall-clock time without a time zone. Inside the program
// such a time is a QDateTime in Qt::UTC, used only so that no
// daylight-saving gap or overlap can move it: 02:30 on the night the clocks
// spring forward stays 02:30.

// The value of a date and time as it reads (milliseconds kept), whatever
// its time spec.
double QDateTimeToValue(const QDateTime& t);

// The wall-clock date and time of a value, in Qt::UTC. A value that is not
// a finite date from year 1 to 9999 (the lock's reply is outside input)
// throws std::runtime_error.
QDateTime ValueToQDateTime(double value);

// A date and a time as one wall-clock value, in Qt::UTC.
QDateTime WallClock(const QDate& date, const QTime& time);

// Whether a time from the lock (a record's, or its clock's) is the one the
// device library gives when the lock's clock held no date (common/RecTime.h).
bool IsInvalidLockTime(const QDateTime& t);

}  // namespace orvo
