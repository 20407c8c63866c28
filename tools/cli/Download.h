#pragma once
// The command download: the records of one lock (the chosen one, whose link
// settings and id are in use), or of every lock of the site.

#include <functional>
#include <string>

#include "tools/cli/CliOptions.h"
#include "tools/cli/Report.h"

namespace orvo::cli {

// What a run goes on to do once the download stored everything new (nothing
// new included), given the download's line; it ends the report.
using TThenProc = std::function<int(const std::string& downloadLine)>;

// The lock in use: the program's link settings (with this run's overrides)
// and CurrentLockId; lockName as the report names it.
int RunDownload(const CliOptions& options, const std::string& lockName, Report& report,
                const TThenProc& then = {});

// Every lock of the site, one after another, each with its own settings and
// remembered number; one line per lock. Done when every lock answered
// (nothing new is no failure), else the code of the first lock that failed.
int RunEveryLockDownload(const CliOptions& options, Report& report);

}  // namespace orvo::cli
