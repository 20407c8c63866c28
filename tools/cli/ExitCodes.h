#pragma once
// The exit codes of orvo-cli, as --help and the README list them. A
// scheduled job tells the outcomes apart by them.

namespace orvo::cli {

enum ExitCode : int {
  kExitDone = 0,
  kExitOtherFailure = 1,  // a file could not be read or written (settings file, exchange file, protocol log)
  kExitBadArguments = 2,
  kExitNoRecord = 3,      // the lock holds no record in the range asked for
  kExitNoLink = 4,        // the port cannot be opened, the lock does not answer or stopped answering
  kExitPortInUse = 5,     // another program holds the serial port, or works with the lock from this folder
  kExitLockRefused = 6,   // the lock answered with a refusal
  kExitDatabaseError = 7,
  kExitNotCleared = 8,    // the lock holds records not yet downloaded: nothing was cleared
  kExitClockInvalid = 9,  // the lock's clock holds no valid date and time
};

}  // namespace orvo::cli
