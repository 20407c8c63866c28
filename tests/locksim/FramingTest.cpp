// The lock answers wake-up and end frames, and ignores every frame a lock on
// a shared line must ignore, picking up again at the next good frame.

#include <gtest/gtest.h>

#include "tests/locksim/LockLine.h"
#include "tests/support/LockSimProcess.h"

namespace orvo::test {
namespace {

const Bytes kWakeUp = CommandFrame(0x80, 0, 0, 0);
const Bytes kEnd = CommandFrame(0x80, 0, 0, 1);

class FramingTest : public ::testing::Test {
 protected:
  LockSimProcess sim_{{"--records", "30", "--users", "5"}};
  LockLine line_{sim_.PtyPath()};
};

TEST_F(FramingTest, WakeUpAndEndFramesGetNonZero22ByteReplies) {
  EXPECT_EQ(kWakeUp, (Bytes{0xF6, 0x01, 0x80, 0x00, 0x00, 0x00, 0x81, 0xF6}));
  EXPECT_EQ(kEnd, (Bytes{0xF6, 0x01, 0x80, 0x00, 0x00, 0x01, 0x80, 0xF6}));
  for (const Bytes& frame : {kWakeUp, kEnd}) {
    const Bytes reply = line_.Exchange(frame, 22);
    ASSERT_EQ(reply.size(), 22u) << Hex(reply);
    EXPECT_EQ(reply[2], 0xC0);
    EXPECT_EQ(reply[5], 0) << "status";
    // Header check byte and data block check byte, so a strict reader accepts it too.
    EXPECT_EQ(reply[6], reply[1] ^ reply[2] ^ reply[3] ^ reply[4] ^ reply[5]);
    std::uint8_t x = 0;
    for (int i = 9; i < 20; ++i) x ^= reply[i];
    EXPECT_EQ(reply[20], x);
    EXPECT_EQ(reply[21], 0xF6);
    EXPECT_TRUE(line_.Drain().empty()) << "nothing beyond the 22 bytes";
  }
}

// Each broken frame is sent right before a good one: only the good one may
// be answered, exactly once.
TEST_F(FramingTest, BrokenFramesAreIgnoredAndTheNextGoodFrameIsAnswered) {
  auto with = [](Bytes f, std::size_t at, std::uint8_t value) {
    f[at] = value;
    return f;
  };
  const Bytes goodClock = DataFrame(0x93, {5, 9, 5, 1, 14, 30, 0});
  Bytes badDataCheck = goodClock;
  badDataCheck[16] ^= 0xFF;
  Bytes badDataEnd = goodClock;
  badDataEnd[17] = 0x00;
  struct Case {
    const char* name;
    Bytes broken;
  };
  const std::vector<Case> cases = {
      {"wrong check byte", with(kWakeUp, 6, 0x82)},
      {"wrong start marker", with(kWakeUp, 0, 0xF7)},
      {"wrong end marker", with(kWakeUp, 7, 0xF5)},
      {"another machine id", CommandFrame(0x80, 0, 0, 0, 2)},
      {"enrolment marker on another command", CommandFrame(0x80, 0, 0, 0, 1, 0xF5)},
      {"usual marker on an enrolment frame", CommandFrame(0x8A, 0, 0, 0, 1, 0xF6)},
      {"data block with a wrong check byte", badDataCheck},
      {"data block with a wrong end marker", badDataEnd},
      {"data length not the command's own", DataFrame(0x93, {5, 9, 5, 1, 14, 30})},
      {"stray bytes", Bytes{0x00, 0xF6, 0x13, 0xF6, 0xF5}},
      {"half a frame", Bytes{0xF6, 0x01, 0x83, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_.Send(c.broken + kWakeUp);
    const Bytes reply = line_.Read(22);
    ASSERT_EQ(reply.size(), 22u) << Hex(reply);
    EXPECT_EQ(reply[2], 0xC0);
    EXPECT_TRUE(line_.Drain().empty());
  }
}

TEST_F(FramingTest, AnotherLocksDataFrameIsSkippedWhole) {
  // A data block could hold bytes that look like a frame for us; the lock
  // must skip the other machine's whole frame, block included.
  const Bytes inner = CommandFrame(0x8C);  // would clear our users
  const Bytes other = DataFrame(0x95, Bytes{0x00, 0x00} + inner + Bytes(10, 0), 2);
  line_.Send(other + CommandFrame(0x88));
  const Bytes reply = line_.Read(211);
  ASSERT_EQ(reply.size(), 211u);
  EXPECT_EQ(reply[2], 0xC8);
  EXPECT_EQ(reply[4], 5) << "all five users are still there";
  EXPECT_TRUE(line_.Drain().empty());
}

TEST_F(FramingTest, FramesSplitAcrossWritesAndBackToBackFramesAreAllAnswered) {
  line_.Send(Bytes(kWakeUp.begin(), kWakeUp.begin() + 3));
  line_.Send(Bytes(kWakeUp.begin() + 3, kWakeUp.end()));
  EXPECT_EQ(line_.Read(22).size(), 22u);

  line_.Send(kWakeUp + CommandFrame(0x87) + kEnd);
  const Bytes replies = line_.Read(22 + 18 + 22);
  ASSERT_EQ(replies.size(), 62u);
  EXPECT_EQ(replies[2], 0xC0);
  EXPECT_EQ(replies[22 + 2], 0xC7);
  EXPECT_EQ(replies[40 + 2], 0xC0);
}

TEST_F(FramingTest, AFrameCutShortIsForgottenAfterAPause) {
  // The start of a clock setting whose block never comes: after a pause the
  // lock must not take the next frame as that block.
  const Bytes clock = DataFrame(0x93, {5, 9, 5, 1, 14, 30, 0});
  line_.Send(Bytes(clock.begin(), clock.begin() + 9));
  EXPECT_TRUE(line_.Drain(std::chrono::milliseconds(600)).empty());
  EXPECT_EQ(line_.Exchange(kWakeUp, 22).size(), 22u);
}

TEST_F(FramingTest, UnknownCommandCodesAreIgnored) {
  line_.Send(CommandFrame(0x85) + CommandFrame(0x90, 1, 2, 3));
  EXPECT_TRUE(line_.Drain().empty());
  EXPECT_EQ(line_.Exchange(kWakeUp, 22).size(), 22u);
}

TEST(LockSimMachineId, AnswersOnlyAsItsOwnMachineId) {
  LockSimProcess sim({"--machine-id", "7"});
  LockLine line(sim.PtyPath());
  line.Send(CommandFrame(0x80, 0, 0, 0, 1));
  EXPECT_TRUE(line.Drain().empty());
  const Bytes reply = line.Exchange(CommandFrame(0x80, 0, 0, 0, 7), 22);
  ASSERT_EQ(reply.size(), 22u);
  EXPECT_EQ(reply[1], 7);
}

}  // namespace
}  // namespace orvo::test
