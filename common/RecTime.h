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

// The time QXData gives a record whose lock time is no date at all (a month
// of 13, an hour of 24: a lock whose clock lost its battery). No lock made
// since then can stamp a real record with it, so the store and the reports
// take it for "invalid time". As stored and listed: kInvalidRecTimeText.
inline constexpr CivilDateTime kInvalidRecTime{2000, 1, 1, 0, 0, 0, 0};
inline constexpr const char* kInvalidRecTimeText = "2000-01-01 00:00:00";
bool IsInvalidRecTime(const CivilDateTime& t);

// Milliseconds are dropped.
std::string FormatRecTime(const CivilDateTime& t);

// Accepts exactly the two forms above with a valid date and time; anything
// else (other separators, missing leading zeros, blanks around) is nullopt.
std::optional<CivilDateTime> ParseRecTime(std::string_view text);

}  // namespace orvo
