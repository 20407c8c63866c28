#pragma once
// The command download: the records of one lock (the chosen one, whose link
// settings and id are in use), or of every lock of the site.

#include "tools/cli/CliOptions.h"
#include "tools/cli/Report.h"

namespace orvo::cli {

// The lock in use: the program's link settings (with this run's overrides)
// and CurrentLockId; lockName as the report names it.
int RunDownload(const CliOptions& options, const std::string& lockName, Report& report);

// Every lock of the site, one after another, each with its own settings and
// remembered number; one line per lock. Done when every lock answered
// (nothing new is no failure), else the code of the first lock that failed.
int RunEveryLockDownload(const CliOptions& options, Report& report);

}  // namespace orvo::cli
