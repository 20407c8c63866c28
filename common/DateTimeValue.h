#pragma once
// The date-time value that crosses the device library's boundary and the
// database: a double of days since 1899-12-30 00:00, the fraction being the
// time of day. This is the one place where it is converted to and from a
// calendar date and time.

#include <optional>
#include <string>
#include <string_view>

namespace orvo {

struct CivilDateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  friend bool operator==(const CivilDateTime&, const CivilDateTime&) = default;
};

// True when every field is in range (year 1 to 9999, a day that exists in
// its month, hour 0 to 23, minute and second 0 to 59, millisecond 0 to 999).
bool IsValidDateTime(const CivilDateTime& t);

// The value of a valid calendar date and time.
double ToDateTimeValue(const CivilDateTime& t);

// The calendar date and time of a value, rounded to the millisecond. Values
// before 1899-12-30 follow the classic rule: the integer part counts the
// days and the fraction's magnitude is the time of day. A value outside
// years 1 to 9999 (or not a number) gives 1899-12-30 00:00.
CivilDateTime FromDateTimeValue(double value);

// 1 for Monday through 7 for Sunday.
int Weekday(const CivilDateTime& t);

// "yyyy-MM-dd HH:mm:ss" (milliseconds dropped).
std::string FormatDateTime(const CivilDateTime& t);

// Reads exactly "yyyy-MM-dd HH:mm:ss" with a valid date and time.
std::optional<CivilDateTime> ParseDateTime(std::string_view text);

}  // namespace orvo
