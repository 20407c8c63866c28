#pragma once
// The command clear, and the clear that ends download --clear: the lock's
// records are erased only when every one of them is in the backup, which
// the lock itself tells on the same link just before (it holds no record
// from the number remembered for it on).

#include <string>

#include "tools/cli/Report.h"

namespace orvo::cli {

// The lock in use (its link settings and CurrentLockId); lockName as the
// report names it. downloadLine: the line of the download before it, said
// first; empty for clear alone. Records not downloaded end the run with
// kExitNotCleared and nothing cleared.
int RunClear(const std::string& lockName, Report& report,
             const std::string& downloadLine = {});

}  // namespace orvo::cli
