// orvo-cli: downloads, the lock's clock and a link test from the command
// line, for scheduled jobs (a nightly download) and for finding out what is
// wrong without the windows. It uses the program folder and the store of
// OrvoManage and nothing of its windows. orvo-cli --help tells the rest.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/CliOptions.h"
#include "tools/cli/Commands.h"
#include "tools/cli/ExitCodes.h"

#ifndef ORVO_VERSION
#define ORVO_VERSION "unknown"
#endif

namespace fs = std::filesystem;
using namespace orvo::cli;

int main(int argc, char** argv) {
  CliOptions options;
  try {
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const BadArguments& e) {
    std::cerr << "orvo-cli: " << e.what() << " (orvo-cli --help lists the commands)\n";
    return kExitBadArguments;
  }
  if (options.command == Command::Help) {
    std::cout << UsageText();
    return kExitDone;
  }
  if (options.command == Command::Version) {
    std::cout << "orvo-cli " ORVO_VERSION "\n";
    return kExitDone;
  }

  if (options.folder) {
    std::error_code ec;
    const fs::path folder = fs::absolute(*options.folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
      std::cerr << "orvo-cli: --folder " << *options.folder << " is not a folder\n";
      return kExitBadArguments;
    }
    // Every part of the program finds its folder here, QXData included.
    ::setenv("ORVO_PROGRAM_DIR", folder.c_str(), 1);
  }
  return RunCommand(options, std::cout, std::cerr);
}
