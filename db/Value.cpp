/*
 * Converts a Value held as a 64-bit integer, a double or a string into each of those three forms,
 * and any other alternative gives 0 or an empty string. Text becomes a number only when all of it
 * parses, apart from surrounding blanks and one leading plus sign, and otherwise gives 0. A double
 * becomes an integer by truncation toward zero, clamped to the 64-bit range, with NaN giving 0.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include "db/Database.h"

namespace orvo::db {

namespace {

// The whole text as a number, blanks around it allowed; nothing else.
bool ParseNumber(std::string_view text, double& out) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // One leading '+' is dropped because from_chars rejects it; "+ 5" still fails, since the blank
  // after the sign is not stripped.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::int64_t Truncate(double v) {
  // 2^63 is exact as a double, so v >= kLimit catches every value, infinity included, that the
  // cast below could not represent, while -2^63 itself still casts to the int64 minimum.
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (std::isnan(v)) return 0;
  if (v >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (v < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace

std::int64_t Value::AsInteger() const {
  if (const auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  if (const auto* d = std::get_if<double>(&v_)) return Truncate(*d);
  if (const auto* s = std::get_if<std::string>(&v_)) {
    std::string_view text = *s;
    std::int64_t whole = 0;
    // The integer parse comes first so that long integers keep full precision instead of rounding
    // through a double; "12.7" or " 5" stop early here and go through ParseNumber, giving 12 and
    // 5.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (ec == std::errc() && end == text.data() + text.size()) return whole;
    double d = 0;
    return ParseNumber(text, d) ? Truncate(d) : 0;
  }
  return 0;
}

double Value::AsReal() const {
  if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v_)) return *d;
  if (const auto* s = std::get_if<std::string>(&v_)) {
    double d = 0;
    return ParseNumber(*s, d) ? d : 0;
  }
  return 0;
}

std::string Value::AsText() const {
  if (const auto* s = std::get_if<std::string>(&v_)) return *s;
  // Thirty-two bytes hold any int64 and the shortest form of any double.
  char buffer[32];
  std::to_chars_result r{};
  if (const auto* i = std::get_if<std::int64_t>(&v_))
    r = std::to_chars(buffer, buffer + sizeof buffer, *i);
  else if (const auto* d = std::get_if<double>(&v_))
    r = std::to_chars(buffer, buffer + sizeof buffer, *d);
  else
    return {};
  return std::string(buffer, r.ptr);
}

}  // namespace orvo::db
