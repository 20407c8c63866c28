/*
 * Name matching and value formatting for the report engine: ASCII case-insensitive comparison of
 * names, column lookup by that comparison, and the conversion of a cell to a date-time value or to
 * the text a report prints.
 */
#include "reportlib/engine/Dataset.h"

#include <cmath>
#include <cstdio>

#include "common/DateTimeValue.h"

namespace orvo::report {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters fold; every other byte, UTF-8 included, must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int Dataset::FindColumn(std::string_view name) const {
  for (int c = 0; c < ColumnCount(); ++c)
    if (SameName(ColumnName(c), name)) return c;
  return -1;
}

// Text is parsed as a date-time; a finite real is taken as the value itself; NaN, infinity,
// integers and null give false and leave value as it was.
bool CellDateTime(const Cell& cell, double& value) {
  if (const auto* text = std::get_if<std::string>(&cell)) {
    const auto parsed = ParseDateTime(*text);
    if (!parsed) return false;
    value = ToDateTimeValue(*parsed);
    return true;
  }
  if (const auto* real = std::get_if<double>(&cell)) {
    if (!std::isfinite(*real)) return false;
    value = *real;
    return true;
  }
  return false;
}

namespace {

std::string RealText(double v) {
  char buffer[32];
  // Up to 15 significant digits, so 2.0 prints as 2 and 0.1 as 0.1.
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

}  // namespace

std::string CellText(const Cell& cell, FieldKind kind) {
  if (kind == FieldKind::DateTime) {
    double value = 0;
    // A DateTime cell that cannot be read as one falls through to ordinary formatting, so
    // unparsable text is shown as it is.
    if (CellDateTime(cell, value)) return FormatDateTime(FromDateTimeValue(value));
  }
  if (const auto* i = std::get_if<std::int64_t>(&cell)) return std::to_string(*i);
  if (const auto* r = std::get_if<double>(&cell)) return RealText(*r);
  if (const auto* s = std::get_if<std::string>(&cell)) return *s;
  return {};
}

}  // namespace orvo::report
