// Fuzz target: the record time text of the record exchange file, which the
// store reads back from a file anybody can edit. The input is the text.
//
// Whatever ParseRecTime accepts is a valid date and time and formats back
// to the same text with FormatRecTime. The one text that differs is the
// date with the time 00:00:00 written out, which the reader also takes and
// the writer shortens to the date alone. ParseDateTime, beneath it, takes
// only texts that FormatDateTime gives back unchanged. And the other way
// round, with the first seven bytes taken as a date and time: whatever
// valid time FormatRecTime writes, ParseRecTime reads back.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/DateTimeValue.h"
#include "common/RecTime.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace orvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string shown(text);

  if (const auto t = ParseRecTime(text)) {
    FUZZ_REQUIRE(IsValidDateTime(*t) && t->millisecond == 0, "\"" + shown + "\" gives a valid time");
    const std::string formatted = FormatRecTime(*t);
    FUZZ_REQUIRE(formatted == text || formatted + " 00:00:00" == text,
                 "\"" + shown + "\" formats back as \"" + formatted + "\"");
    FUZZ_REQUIRE(ParseRecTime(formatted) == t, "\"" + formatted + "\" reads back");
  }
  if (const auto t = ParseDateTime(text)) {
    FUZZ_REQUIRE(IsValidDateTime(*t), "\"" + shown + "\" gives a valid time");
    FUZZ_REQUIRE(FormatDateTime(*t) == text, "\"" + shown + "\" formats back unchanged");
  }
  if (size >= 7) {
    const CivilDateTime t{1 + (data[0] << 8 | data[1]) % 9999, data[2] % 12 + 1, data[3] % 31 + 1,
                          data[4] % 24, data[5] % 60, data[6] % 60, 0};
    if (IsValidDateTime(t)) {
      const std::string written = FormatRecTime(t);
      FUZZ_REQUIRE(ParseRecTime(written) == t, "\"" + written + "\" reads back as written");
    }
  }
  return 0;
}
