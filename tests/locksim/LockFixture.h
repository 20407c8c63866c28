#pragma once
// A small lock written as a state file, for tests that need to know every
// byte the lock holds:
//   users 3 (administrator, type 7, password 123456, no fingerprint),
//         300 (ordinary, type 15, password 42, fingerprint bytes 0,1,2,...),
//         301 (senior, type 1, password 0, no fingerprint);
//   periods for the whole lock and for user 300, none for 3 and 301;
//   records 5, 100000 and 100001, the last by user 999 the lock no longer knows.

#include <string>

#include "tests/locksim/LockLine.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {

// The fingerprint of user 300.
Bytes FixtureFinger();

// Writes the state file (and its record log) into `dir`; returns its path.
std::string WriteFixtureLock(const TempDir& dir, const std::string& name = "lock.state");

}  // namespace orvo::test
