#pragma once
// The command locks: the site's list of locks, shown and changed as the
// program's lock list is (TLocks).

#include "tools/cli/CliOptions.h"
#include "tools/cli/Report.h"

namespace orvo::cli {

// With the database open. A name that is empty or taken, a lock that is not
// there and the last lock removed end with kExitBadArguments.
int RunLocks(const CliOptions& options, Report& report);

}  // namespace orvo::cli
