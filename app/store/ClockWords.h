#pragma once
// The sentence a download's outcome gives about the lock's clock, the same
// in the windows (in the interface language) and in orvo-cli (in the
// program's own English, whatever language the site chose).

#include <QString>

#include "app/store/LockClock.h"

namespace orvo {

// "The lock's clock is 7 minutes behind this computer.", or that it holds
// no date, or that it could not be read; empty for a clock within the limit
// it was checked with and for one that was not asked.
enum class TClockWords { English, InterfaceLanguage };
QString ClockSentence(const TClockCheck& check, TClockWords words);

}  // namespace orvo
