// orvo-cli: downloads, the lock's clock, a link test and the site's lock
// list from the command line, for scheduled jobs (a nightly download of
// every lock) and for finding out what is wrong without the windows. It uses the program folder and the store of
// OrvoManage and nothing of its windows. orvo-cli --help tells the rest.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "common/ProgramDir.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/Commands.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/Outcome.h"

#ifndef ORVO_VERSION
#define ORVO_VERSION "unknown"
#endif

namespace fs = std::filesystem;
using namespace orvo::cli;

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  CliOptions options;
  try {
    options = ParseCommandLine(args);
  } catch (const BadArguments& e) {
    return ReportFailure(AsksForJson(args), "", kExitBadArguments, "bad arguments",
                         std::string(e.what()) + " (orvo-cli --help lists the commands)", std::cout, std::cerr);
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
      return ReportFailure(options.json, CommandName(options.command), kExitBadArguments, "bad arguments",
                           "--folder " + *options.folder + " is not a folder", std::cout, std::cerr);
    }
    // Every part of the program finds its site folder here, QXData
    // included; the install folder stays the program's own.
    ::setenv("ORVO_HOME", folder.c_str(), 1);
  }
  try {
    orvo::PrepareSiteDir();
  } catch (const std::runtime_error& e) {
    return ReportFailure(options.json, CommandName(options.command), kExitOtherFailure, "site folder not made",
                         e.what(), std::cout, std::cerr);
  }
  // A settings file taken as empty would send the records into another
  // database and have the next write replace every setting in it.
  try {
    orvo::CheckSettingsFiles(orvo::SiteDir());
  } catch (const orvo::SettingsFileError& e) {
    return ReportFailure(options.json, CommandName(options.command), kExitOtherFailure, "settings unreadable",
                         e.what(), std::cout, std::cerr);
  }
  return RunCommand(options, std::cout, std::cerr);
}
