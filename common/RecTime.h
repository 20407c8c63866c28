#pragma once
// The text of a record's time in the record exchange file (x5.xml): the
// date and time as "yyyy-MM-dd HH:mm:ss", or the date alone, "yyyy-MM-dd",
// when the time is exactly midnight. QXData writes it and the record store
// reads it back; both go through these two functions so that the reader
// takes exactly what the writer gives.

#include <optional>
#include <string>
#include <string_view>

#include "common/DateTimeValue.h"

namespace orvo {

// Milliseconds are dropped.
std::string FormatRecTime(const CivilDateTime& t);

// Accepts exactly the two forms above with a valid date and time; anything
// else (other separators, missing leading zeros, blanks around) is nullopt.
std::optional<CivilDateTime> ParseRecTime(std::string_view text);

}  // namespace orvo
