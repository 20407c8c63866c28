#pragma once
// The lock's clock after a download: the sentence on the human output,
// "clockAheadSeconds" in the JSON, and with --sync-clock the lock's clock
// set from this PC. None of it changes the download's exit code.

#include <string>

#include "app/store/LockClock.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/Json.h"

namespace orvo::cli {

// For the lock in use after its download: adds the clock's members to j,
// sets the clock when asked, and returns the lines that say so (empty for
// a clock within the limit that was not to be set).
std::string AfterDownloadClock(const CliOptions& o, const TClockCheck& clock, JsonObject& j);

}  // namespace orvo::cli
