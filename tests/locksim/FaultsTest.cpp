// Misbehaviour on request, and switching the lock off and on while the line
// stays open.

#include <gtest/gtest.h>

#include <set>

#include <termios.h>

#include "tests/locksim/LockFixture.h"
#include "tests/locksim/LockLine.h"
#include "tests/support/LockSimProcess.h"

namespace orvo::test {
namespace {

// Reads a six-byte time as year, month, day, hour, minute and second, and checks all but the year.
// February always allows 29 days. The month is range-checked before it indexes `kDays`, so month
// 13 is rejected without reading past the table.
bool IsValidTime(const Bytes& t) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return t[1] >= 1 && t[1] <= 12 && t[2] >= 1 && t[2] <= kDays[t[1] - 1] && t[3] <= 23 && t[4] <= 59 &&
         t[5] <= 59;
}

TEST(LockSimFaults, SilentAnswersNothing) {
  // The three frames go out in one write, so a single Drain shows that none of them was answered.
  LockSimProcess sim({"--fault", "silent", "--records", "5"});
  LockLine line(sim.PtyPath());
  line.Send(CommandFrame(0x80) + CommandFrame(0x83, 0, 0, 1) + CommandFrame(0x87));
  EXPECT_TRUE(line.Drain().empty());
}

TEST(LockSimFaults, WrongCodeRepliesWithAnotherCommandsCode) {
  LockSimProcess sim({"--fault", "wrong-code", "--records", "5"});
  LockLine line(sim.PtyPath());
  for (std::uint8_t code : {0x83, 0x87, 0x88}) {
    // Each code needs its own reply length: 311 for the record block, 18 for the clock, 211 for
    // 0x88. The reply must carry some code other than `code + 0x40` but stay at 0xC0 or above,
    // with a matching header check byte.
    const std::size_t size = code == 0x83 ? 311 : code == 0x87 ? 18 : 211;
    const Bytes reply = line.Exchange(CommandFrame(code), size);
    ASSERT_EQ(reply.size(), size);
    EXPECT_NE(reply[2], code + 0x40);
    EXPECT_GE(reply[2], 0xC0) << "still looks like a reply";
    EXPECT_EQ(reply[6], reply[1] ^ reply[2] ^ reply[3] ^ reply[4] ^ reply[5]) << "with a proper check byte";
  }
}

TEST(LockSimFaults, ShortSendsOnlyTheFirstPartOfEachReply) {
  LockSimProcess sim({"--fault", "short", "--records", "5"});
  LockLine line(sim.PtyPath());
  struct Case {
    Bytes frame;
    std::size_t full;
  };
  for (const Case& c :
       {Case{CommandFrame(0x80), 22}, Case{CommandFrame(0x83, 0, 0, 1), 311}, Case{CommandFrame(0x8C), 8}}) {
    // Drain collects whatever the cut reply holds. It must be shorter than the full reply but
    // still begin with the start marker.
    line.Send(c.frame);
    const Bytes got = line.Drain();
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), c.full);
    EXPECT_EQ(got[0], 0xF6);
  }
}

TEST(LockSimFaults, BadTimeSendsTimesThatAreNoDates) {
  LockSimProcess sim({"--fault", "bad-time", "--records", "30"});
  LockLine line(sim.PtyPath());
  const Bytes block = line.Exchange(CommandFrame(0x83, 0, 0, 1), 311);
  ASSERT_EQ(block.size(), 311u);
  ASSERT_EQ(block[5], 0);
  std::set<std::string> kinds;
  // The data block runs from byte 9 to byte 308 in 12-byte records, so 25 records arrive even
  // though 30 exist. Each record's time is at offsets 6 to 11. A time is sorted by its fault:
  // month 13, 31 April, hour 24, and otherwise minute.
  for (std::size_t at = 9; at < 309; at += 12) {
    const Bytes t(block.begin() + static_cast<long>(at) + 6, block.begin() + static_cast<long>(at) + 12);
    EXPECT_FALSE(IsValidTime(t)) << "record at byte " << at << ": " << Hex(t);
    kinds.insert(t[1] == 13 ? "month" : t[1] == 4 && t[2] == 31 ? "day" : t[3] == 24 ? "hour" : "minute");
  }
  EXPECT_EQ(kinds.size(), 4u) << "every kind of bad time turns up";
  // The data check byte still matches, so only the dates are wrong.
  std::uint8_t x = 0;
  // The data check byte at 309 is the XOR of bytes 9 to 308.
  for (std::size_t i = 9; i < 309; ++i) x ^= block[i];
  EXPECT_EQ(block[309], x);

  const Bytes clock = line.Exchange(CommandFrame(0x87), 18);
  ASSERT_EQ(clock.size(), 18u);
  // Byte 11 of the clock reply is the month, as LockClock reads it.
  EXPECT_EQ(clock[11], 13) << "month 13";
}

TEST(LockSimFaults, SilentAfterAnswersTheFirstFramesOnly) {
  LockSimProcess sim({"--silent-after", "2"});
  LockLine line(sim.PtyPath());
  EXPECT_EQ(line.Exchange(CommandFrame(0x80), 22).size(), 22u);
  // The first answer counts as 1 and the clock answer as 2. The next 0x80 is the third answered
  // frame, so it gets no reply.
  line.Send(CommandFrame(0x99));  // unknown: not answered, so not counted
  EXPECT_EQ(line.Exchange(CommandFrame(0x87), 18).size(), 18u);
  line.Send(CommandFrame(0x80));
  EXPECT_TRUE(line.Drain().empty());
}

TEST(LockSimFaults, OffAfterSwitchesTheLockOffUntilSwitchedOnAgain) {
  LockSimProcess sim({"--off-after", "2"});
  LockLine line(sim.PtyPath());
  EXPECT_EQ(line.Exchange(CommandFrame(0x80), 22).size(), 22u);
  EXPECT_EQ(line.Exchange(CommandFrame(0x87), 18).size(), 18u);
  line.Send(CommandFrame(0x80));
  EXPECT_TRUE(line.Drain().empty());
  // After SwitchOn, two more answers show that the off switch fires only once.
  sim.SwitchOn();
  EXPECT_EQ(line.Exchange(CommandFrame(0x80), 22).size(), 22u);
  EXPECT_EQ(line.Exchange(CommandFrame(0x80), 22).size(), 22u);  // off only once
}

TEST(LockSimFaults, ADelayHoldsBackEachReply) {
  LockSimProcess sim({"--delay", "600"});
  LockLine line(sim.PtyPath());
  line.Send(CommandFrame(0x80));
  // Nothing may arrive in the first 200 ms of the 600 ms delay. The second Read then waits up to 3
  // s for all 22 bytes.
  EXPECT_TRUE(line.Read(22, std::chrono::milliseconds(200)).empty()) << "not before the delay";
  EXPECT_EQ(line.Read(22, std::chrono::milliseconds(3000)).size(), 22u) << "but after it";
}

TEST(LockSimFaults, BaudPaceHoldsAReplyToTheSpeedTheLineWasOpenedWith) {
  LockSimProcess sim({"--baud-pace", "--records", "30"});
  LockLine line(sim.PtyPath());
  line.SetSpeed(B9600);
  const auto start = std::chrono::steady_clock::now();
  line.Send(CommandFrame(0x83, 0, 0, 1));
  // 8 + 311 bytes of 10 bits at 9600 baud take 332 ms; a pseudo-terminal
  // alone carries them at once.
  const Bytes early = line.Read(311, std::chrono::milliseconds(150));
  // Reading for 150 ms must stop short of 207 bytes (311 × 2 / 3 in integer arithmetic). An
  // unpaced pseudo-terminal would have delivered all 311.
  EXPECT_LT(early.size(), 311u * 2 / 3) << "not ahead of the line";
  const Bytes rest = line.Read(311 - early.size(), std::chrono::milliseconds(3000));
  EXPECT_EQ(early.size() + rest.size(), 311u) << "but all of it in the end";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(330));
}

TEST(LockSimPower, SwitchedOffItIsSilentAndOnAgainItAnswersWithItsStateIntact) {
  TempDir dir;
  LockSimProcess sim({"--state", WriteFixtureLock(dir)});
  LockLine line(sim.PtyPath());
  EXPECT_EQ(line.Exchange(CommandFrame(0x80), 22).size(), 22u);

  sim.SwitchOff();
  line.Send(CommandFrame(0x80));
  // 0x8C is sent while the lock is off. The 0x88 reply after switching on still counts the
  // fixture's three users, which shows the switched-off lock cleared nothing.
  line.Send(CommandFrame(0x8C));  // a switched-off lock clears nothing
  EXPECT_TRUE(line.Drain().empty());
  // Switched off, the simulator process keeps running and holds the line open.
  EXPECT_TRUE(sim.Running());

  sim.SwitchOn();
  EXPECT_EQ(line.Exchange(CommandFrame(0x80), 22).size(), 22u);
  EXPECT_EQ(line.Exchange(CommandFrame(0x88), 211)[4], 3);

  // Over and over: each switch holds from the very next frame.
  for (int i = 0; i < 5; ++i) {
    sim.SwitchOff();
    line.Send(CommandFrame(0x80));
    EXPECT_TRUE(line.Drain().empty()) << "round " << i;
    sim.SwitchOn();
    // 0xC7 is the clock code 0x87 plus 0x40.
    EXPECT_EQ(line.Exchange(CommandFrame(0x87), 18)[2], 0xC7) << "round " << i;
  }
}

}  // namespace
}  // namespace orvo::test
