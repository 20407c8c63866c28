/*
 * Converts between the six-byte lock time, calendar dates and whole seconds, and works out the
 * lock's clock from the PC's local clock. ClockTime chains LocalNow, ToSeconds, an offset and a
 * clamp, then FromSeconds and ToLockTime, so its result always fits the six bytes.
 */
#include "tools/locksim/LockTime.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace orvo::locksim {

void WriteLockTime(const LockTime& t, std::uint8_t* out) {
  out[0] = t.year;
  out[1] = t.month;
  out[2] = t.day;
  out[3] = t.hour;
  out[4] = t.minute;
  out[5] = t.second;
}

LockTime ReadLockTime(const std::uint8_t* in) { return {in[0], in[1], in[2], in[3], in[4], in[5]}; }

CivilDateTime ToCivil(const LockTime& t) {
  return {2000 + t.year, t.month, t.day, t.hour, t.minute, t.second, 0};
}

std::optional<LockTime> ToLockTime(const CivilDateTime& t) {
  // The year byte holds year minus 2000, so only 2000 (byte 0) to 2255 (byte 255) can be carried.
  if (!IsValidDateTime(t) || t.year < 2000 || t.year > 2255) return std::nullopt;
  auto b = [](int v) { return static_cast<std::uint8_t>(v); };
  return LockTime{b(t.year - 2000), b(t.month), b(t.day), b(t.hour), b(t.minute), b(t.second)};
}

bool IsValid(const LockTime& t) { return IsValidDateTime(ToCivil(t)); }

std::int64_t ToSeconds(const CivilDateTime& t) { return std::llround(ToDateTimeValue(t) * 86400.0); }

CivilDateTime FromSeconds(std::int64_t seconds) {
  // Whole days and the second of the day separately, so no rounding can
  // move a second across midnight.
  const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  // rest is always 0 to 86399: for seconds = -1, days = -((1 + 86399) / 86400) = -1 and rest =
  // 86399, which is 23:59:59 of the day before.
  const std::int64_t rest = seconds - days * 86400;
  CivilDateTime t = FromDateTimeValue(static_cast<double>(days));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  t.millisecond = 0;
  return t;
}

CivilDateTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // A leap second (tm_sec 60) is folded into 59, so the result is still a valid time.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), 0};
}

LockTime ClockTime(std::int64_t offsetSeconds) {
  static const std::int64_t kFirst = ToSeconds({2000, 1, 1, 0, 0, 0, 0});
  static const std::int64_t kLast = ToSeconds({2255, 12, 31, 23, 59, 59, 0});
  // The clamp keeps any offset inside 2000-01-01 00:00:00 to 2255-12-31 23:59:59, so ToLockTime
  // below always has a value to dereference.
  const std::int64_t s = std::clamp(ToSeconds(LocalNow()) + offsetSeconds, kFirst, kLast);
  return *ToLockTime(FromSeconds(s));
}

}  // namespace orvo::locksim
