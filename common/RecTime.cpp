/*
 * Turns a record's time into text and back, with midnight written as the date alone; parsing pads
 * a bare date with the midnight time, so one parser reads both forms.
 */
#include "common/RecTime.h"

namespace orvo {
namespace {

constexpr std::string_view kMidnight = " 00:00:00";
constexpr std::size_t kDateLength = 10;  // "yyyy-MM-dd"

}  // namespace

bool IsInvalidRecTime(const CivilDateTime& t) {
  return t.year == kInvalidRecTime.year && t.month == kInvalidRecTime.month && t.day == kInvalidRecTime.day &&
         t.hour == 0 && t.minute == 0 && t.second == 0;
}

std::string FormatRecTime(const CivilDateTime& t) {
  std::string text = FormatDateTime(t);
  // Only an exact midnight loses its time: the text is cut to its date part.
  if (t.hour == 0 && t.minute == 0 && t.second == 0) text.resize(kDateLength);
  return text;
}

std::optional<CivilDateTime> ParseRecTime(std::string_view text) {
  if (text.size() == kDateLength) return ParseDateTime(std::string(text).append(kMidnight));
  return ParseDateTime(text);
}

}  // namespace orvo
