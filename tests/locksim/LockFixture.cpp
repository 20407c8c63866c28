/*
 * Writes the fixture lock as two text files in a temporary directory. The first is a state file
 * with a format line, a clock offset, three users, two period sets and an end line. The second is
 * a record log beside it. User 300's fingerprint is FixtureFinger's 338 bytes, whose values count
 * up from 0 and wrap past 255. They are written as lowercase hex, so a test can compare the bytes
 * the lock sends back with FixtureFinger().
 */
#include "tests/locksim/LockFixture.h"

#include <cstdio>

namespace orvo::test {

Bytes FixtureFinger() {
  Bytes f(338);
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(i);
  return f;
}

std::string WriteFixtureLock(const TempDir& dir, const std::string& name) {
  std::string fingerHex;
  // Three chars hold two hex digits and the terminator. Each byte adds exactly two characters, 676
  // in all.
  char buf[3];
  for (std::uint8_t b : FixtureFinger()) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    fingerHex += buf;
  }
  dir.WriteFile(name,
                "orvo-locksim-state 1\n"
                "# a hand-written lock\n"
                "clock-offset 0\n"
                "user 3 1 7 123456 -\n"
                "user 300 0 15 42 " +
                    fingerHex +
                    "\n"
                    "user 301 2 1 0 -\n"
                    "period 0 08:00:00-12:00:00 13:30:00-18:00:00 00:00:00-00:00:00\n"
                    "period 300 07:30:00-11:30:00 12:00:00-17:45:30 20:00:00-23:59:59\n"
                    "end\n");
  // The record log takes the state file's name plus ".records". Its "count 3" line matches the
  // three record lines that follow, and only the state file's path is returned.
  dir.WriteFile(name + ".records",
                "orvo-locksim-records 1\n"
                "count 3\n"
                "5 3 1 2009-05-01 14:30:00\n"
                "100000 300 2 2010-12-31 23:59:59\n"
                "100001 999 7 2011-01-01 00:00:00\n"
                "end\n");
  return (dir / name).string();
}

}  // namespace orvo::test
