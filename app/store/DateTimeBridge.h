#pragma once
// QDateTime inside the program, the double of days since 1899-12-30 at the
// device library's boundary; the calendar arithmetic is common/'s.

#include <QDateTime>

namespace orvo {

// The value of a local date and time (milliseconds kept).
double QDateTimeToValue(const QDateTime& t);

// The local date and time of a value. A value that is not a finite date
// from year 1 to 9999 (the lock's reply is outside input) throws
// std::runtime_error.
QDateTime ValueToQDateTime(double value);

}  // namespace orvo
