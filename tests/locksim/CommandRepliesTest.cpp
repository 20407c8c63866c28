// Every command's reply, byte for byte, from a lock whose contents the test
// wrote itself; then the commands that change the lock, read back.

#include <gtest/gtest.h>

#include "tests/locksim/LockFixture.h"
#include "tests/locksim/LockLine.h"
#include "tests/support/LockSimProcess.h"

namespace orvo::test {
namespace {

// Zero-fills to a fixed data length: 300 record bytes, 200 user bytes, 341 fingerprint bytes, or
// 18 and 20 period bytes.
Bytes Padded(Bytes b, std::size_t size) {
  b.resize(size, 0);
  return b;
}

// Read with the Slots layout of BlocksTest: 0x000005 is record 5, 0x0003 is user 3, then open type
// 1 and six time bytes.
const Bytes kSlot5 = {0x00, 0x00, 0x05, 0x00, 0x03, 1, 0x09, 0x05, 0x01, 0x0E, 0x1E, 0x00};
// 0x0186A0 = 100000 and 0x012C = user 300. The gap from 5 to 100000 is what "records from 6"
// relies on.
const Bytes kSlot100000 = {0x01, 0x86, 0xA0, 0x01, 0x2C, 2, 0x0A, 0x0C, 0x1F, 0x17, 0x3B, 0x3B};
// 0x0186A1 = 100001 and user 0x03E7 = 999, with open type 7, the highest BlocksTest accepts.
const Bytes kSlot100001 = {0x01, 0x86, 0xA1, 0x03, 0xE7, 7, 0x0B, 0x01, 0x01, 0x00, 0x00, 0x00};

// User entries are four bytes: a two-byte id, a third byte that differs per user (1, 0, 2), and a
// type byte within the 1 to 15 BlocksTest accepts.
const Bytes kUser3 = {0x00, 0x03, 1, 7};
const Bytes kUser300 = {0x01, 0x2C, 0, 15};
const Bytes kUser301 = {0x01, 0x2D, 2, 1};

// Periods are 18 bytes, six hour-minute-second triples. The lock-wide set uses two of them and
// leaves the rest zero.
const Bytes kLockPeriods = {8, 0, 0, 12, 0, 0, 13, 30, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0};
// Ends with 23:59:59, the largest values the refusals below still allow.
const Bytes kUser300Periods = {7, 30, 0, 11, 30, 0, 12, 0, 0, 17, 45, 30, 20, 0, 0, 23, 59, 59};

// Members are built in declaration order. dir_ must exist before sim_ writes the fixture lock into
// it, and sim_ must run before line_ opens its terminal.
class CommandRepliesTest : public ::testing::Test {
 protected:
  TempDir dir_;
  LockSimProcess sim_{{"--state", WriteFixtureLock(dir_)}};
  LockLine line_{sim_.PtyPath()};
};

// Each exchange reads exactly the expected reply's length. Comparing as hex makes a failure show
// both byte strings.
TEST_F(CommandRepliesTest, EveryCommandAnswersWithItsExactBytes) {
  struct Case {
    const char* name;
    Bytes frame;
    Bytes reply;
  };
  auto reply = [](std::uint8_t code, std::uint8_t b3, std::uint8_t b4, std::uint8_t status, Bytes data) {
    return ExpectedReply(code, b3, b4, status, data);
  };
  const Bytes password300 = {0x01, 0x2C, 0, 0, 0, 0x00, 0x00, 0x00, 0x2A, 15};
  const Bytes password3 = {0x00, 0x03, 1, 0, 0, 0x00, 0x01, 0xE2, 0x40, 7};
  // Status values these cases pin: 5 for an unknown user, 10 for an unused id, 11 for no record, 9
  // for a period field out of range, and 1 for a bad clock or an enrolment frame out of turn.
  const std::vector<Case> cases = {
      {"password of user 300", CommandFrame(0x81, 0x01, 0x2C, 0), reply(0x81, 0, 0, 0, password300)},
      {"password of user 3", CommandFrame(0x81, 0x00, 0x03, 0), reply(0x81, 0, 0, 0, password3)},
      {"password of an unknown user", CommandFrame(0x81, 0x00, 0x04, 0), reply(0x81, 0, 0, 5, Bytes(10, 0))},
      {"fingerprint of user 300", CommandFrame(0x81, 0x01, 0x2C, 1),
       reply(0x81, 0, 0, 0, Bytes{0x01, 0x2C, 0} + FixtureFinger())},
      {"fingerprint of a user without one", CommandFrame(0x81, 0x01, 0x2D, 1),
       reply(0x81, 0, 0, 0, Padded({0x01, 0x2D, 2}, 341))},
      {"fingerprint of an unknown user", CommandFrame(0x81, 0x00, 0x04, 1),
       reply(0x81, 0, 0, 5, Bytes(341, 0))},
      {"records from 0", CommandFrame(0x83, 0, 0, 0),
       reply(0x83, 0, 3, 0, Padded(kSlot5 + kSlot100000 + kSlot100001, 300))},
      {"records from 6: the next number up", CommandFrame(0x83, 0, 0, 6),
       reply(0x83, 0, 2, 0, Padded(kSlot100000 + kSlot100001, 300))},
      {"records from 100001", CommandFrame(0x83, 0x01, 0x86, 0xA1),
       reply(0x83, 0, 1, 0, Padded(kSlot100001, 300))},
      {"records after the last", CommandFrame(0x83, 0x01, 0x86, 0xA2), reply(0x83, 0, 0, 11, Bytes(300, 0))},
      {"users from 0", CommandFrame(0x88, 0, 0, 0),
       reply(0x88, 0, 3, 0, Padded(kUser3 + kUser300 + kUser301, 200))},
      {"users from 4", CommandFrame(0x88, 0, 4, 0), reply(0x88, 0, 2, 0, Padded(kUser300 + kUser301, 200))},
      {"users after the last", CommandFrame(0x88, 0x01, 0x2E, 0), reply(0x88, 0, 0, 0, Bytes(200, 0))},
      {"periods of the whole lock", CommandFrame(0xA5, 0, 0, 0),
       reply(0xA5, 0, 0, 0, Bytes{0, 0} + kLockPeriods)},
      {"periods of user 300", CommandFrame(0xA5, 0x01, 0x2C, 0),
       reply(0xA5, 0, 0, 0, Bytes{0x01, 0x2C} + kUser300Periods)},
      {"periods never set", CommandFrame(0xA5, 0x00, 0x03, 0),
       reply(0xA5, 0, 0, 0, Padded({0x00, 0x03}, 20))},
      {"periods of an unused id", CommandFrame(0xA5, 0x00, 0x04, 0), reply(0xA5, 0, 0, 10, Bytes(20, 0))},
      {"delete an unknown user", CommandFrame(0x82, 0x00, 0x04, 7), ExpectedReply(0x82, 0, 0, 5)},
      {"periods for an unused id", DataFrame(0x95, Bytes{0x00, 0x04} + kLockPeriods),
       ExpectedReply(0x95, 0, 0, 10)},
      {"a period with hour 24", DataFrame(0x95, Bytes{0, 3} + Padded({24, 0, 0}, 18)),
       ExpectedReply(0x95, 0, 0, 9)},
      {"a period with minute 60",
       DataFrame(0x95, Bytes{0, 3} + Padded({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60}, 18)),
       ExpectedReply(0x95, 0, 0, 9)},
      {"a period with second 60",
       DataFrame(0x95, Bytes{0, 0} + Padded({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60}, 18)),
       ExpectedReply(0x95, 0, 0, 9)},
      {"a clock of month 13", DataFrame(0x93, {5, 9, 13, 1, 14, 30, 0}), ExpectedReply(0x93, 0, 0, 1)},
      {"a second enrolment frame out of turn", CommandFrame(0x8A, 0, 0, 0, 1, 0xF5),
       ExpectedReply(0x8A, 0, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes got = line_.Exchange(c.frame, c.reply.size());
    EXPECT_EQ(Hex(got), Hex(c.reply));
  }
  // Reply bytes beyond any case's expected length would still be waiting here.
  EXPECT_TRUE(line_.Drain().empty()) << "no reply is longer than its command's";
}

// The refusals above must have left the lock as it was.
TEST_F(CommandRepliesTest, RefusalsChangeNothing) {
  // Replays three refused commands, reading each 8-byte reply. The lock-wide periods must then be
  // unchanged, with 3 users still listed.
  line_.Exchange(DataFrame(0x95, Bytes{0, 0} + Padded({24}, 18)), 8);
  line_.Exchange(DataFrame(0x93, {5, 9, 13, 1, 14, 30, 0}), 8);
  line_.Exchange(CommandFrame(0x82, 0x00, 0x04, 7), 8);
  EXPECT_EQ(line_.Exchange(CommandFrame(0xA5, 0, 0, 0), 31),
            ExpectedReply(0xA5, 0, 0, 0, Bytes{0, 0} + kLockPeriods));
  // Byte 4 is the low byte of the user count in bytes 3 and 4.
  EXPECT_EQ(line_.Exchange(CommandFrame(0x88, 0, 0, 0), 211)[4], 3);
}

TEST_F(CommandRepliesTest, DeletingAUserRemovesTheUserAndTheirPeriods) {
  EXPECT_EQ(line_.Exchange(CommandFrame(0x82, 0x01, 0x2C, 15), 8), ExpectedReply(0x82, 0, 0, 0));
  const Bytes users = line_.Exchange(CommandFrame(0x88, 0, 0, 0), 211);
  // The first 8 data bytes now hold users 3 and 301. User 301 moved up, leaving no zero entry
  // between them.
  EXPECT_EQ(Bytes(users.begin() + 9, users.begin() + 17), kUser3 + kUser301);
  EXPECT_EQ(line_.Exchange(CommandFrame(0xA5, 0x01, 0x2C, 0), 31)[5], 10) << "its periods went with it";
  // A second delete gets status 5, the unknown-user status.
  EXPECT_EQ(line_.Exchange(CommandFrame(0x82, 0x01, 0x2C, 15), 8)[5], 5) << "and it cannot go twice";
}

TEST_F(CommandRepliesTest, ClearingRegistrationsKeepsOnlyTheLockWidePeriods) {
  // After clearing, the user list is all zeros with status 0. User 300's periods give status 10,
  // while the lock-wide periods still read with status 0, and user 3's password gives status 5.
  EXPECT_EQ(line_.Exchange(CommandFrame(0x8C), 8), ExpectedReply(0x8C, 0, 0, 0));
  const Bytes users = line_.Exchange(CommandFrame(0x88, 0, 0, 0), 211);
  EXPECT_EQ(users[5], 0);
  EXPECT_EQ(Bytes(users.begin() + 9, users.begin() + 209), Bytes(200, 0));
  EXPECT_EQ(line_.Exchange(CommandFrame(0xA5, 0x01, 0x2C, 0), 31)[5], 10);
  EXPECT_EQ(line_.Exchange(CommandFrame(0xA5, 0, 0, 0), 31)[5], 0);
  EXPECT_EQ(line_.Exchange(CommandFrame(0x81, 0x00, 0x03, 0), 21)[5], 5);
}

TEST_F(CommandRepliesTest, PeriodsAreWrittenAndReadBackForAUserAndTheWholeLock) {
  const Bytes set = {6, 0, 0, 9, 15, 30, 10, 0, 0, 16, 0, 0, 18, 0, 0, 23, 59, 59};
  // Writes the same periods first for user 3, then for id 0 0, the whole lock. Each is read back
  // with its id at the front.
  for (Bytes id : {Bytes{0x00, 0x03}, Bytes{0x00, 0x00}}) {
    // The data check byte covers the user id as well as the 18 period bytes.
    EXPECT_EQ(line_.Exchange(DataFrame(0x95, id + set), 8), ExpectedReply(0x95, 0, 0, 0));
    EXPECT_EQ(line_.Exchange(CommandFrame(0xA5, id[0], id[1], 0), 31),
              ExpectedReply(0xA5, 0, 0, 0, id + set));
  }
}

TEST_F(CommandRepliesTest, ErasingRecords) {
  // A number other than 0 erases the records before it.
  EXPECT_EQ(line_.Exchange(CommandFrame(0x84, 0x01, 0x86, 0xA1), 8), ExpectedReply(0x84, 0, 2, 0));
  EXPECT_EQ(line_.Exchange(CommandFrame(0x83, 0, 0, 0), 311),
            ExpectedReply(0x83, 0, 1, 0, Padded(kSlot100001, 300)));
  // 0 erases the log; bytes 3-4 say how many went.
  EXPECT_EQ(line_.Exchange(CommandFrame(0x84, 0, 0, 0), 8), ExpectedReply(0x84, 0, 1, 0));
  // With no records left, a read gets status 11, and a second erase reports 0 removed.
  EXPECT_EQ(line_.Exchange(CommandFrame(0x83, 0, 0, 0), 311)[5], 11);
  EXPECT_EQ(line_.Exchange(CommandFrame(0x84, 0, 0, 0), 8), ExpectedReply(0x84, 0, 0, 0));
}

}  // namespace
}  // namespace orvo::test
