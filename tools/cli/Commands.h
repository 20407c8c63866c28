#pragma once
// The commands of orvo-cli over the store: each reports on standard output
// (a line, or one JSON object with --json) and, when it did not succeed,
// one line on standard error; the result is the exit code (ExitCodes.h).

#include <iosfwd>

#include "tools/cli/CliOptions.h"

namespace orvo::cli {

// Runs the command of `options` in the site folder (SiteDir(), which
// --folder has already set).
int RunCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace orvo::cli
