// Fingerprint enrolment (three 0xF5 frames) and the lock's clock.

#include <gtest/gtest.h>

#include <ctime>

#include "tests/locksim/LockFixture.h"
#include "tests/locksim/LockLine.h"
#include "tests/support/LockSimProcess.h"

namespace orvo::test {
namespace {

// The replies to the three enrolment frames for `user` with `code`.
std::vector<Bytes> Enrol(LockLine& line, std::uint16_t user, std::uint8_t code) {
  const std::uint8_t hi = static_cast<std::uint8_t>(user >> 8), lo = static_cast<std::uint8_t>(user);
  return {line.Exchange(CommandFrame(0x89, hi, lo, static_cast<std::uint8_t>(code + 8), 1, 0xF5), 8),
          line.Exchange(CommandFrame(0x8A, 0, 0, 0, 1, 0xF5), 8),
          line.Exchange(CommandFrame(0x8B, 0, 0, 0, 1, 0xF5), 8)};
}

class EnrolmentTest : public ::testing::Test {
 protected:
  TempDir dir_;
  LockSimProcess sim_{{"--state", WriteFixtureLock(dir_)}};
  LockLine line_{sim_.PtyPath()};
};

TEST_F(EnrolmentTest, ANewUserIsCreatedWithTheFingerprint) {
  const auto replies = Enrol(line_, 400, 1);
  EXPECT_EQ(replies[0], ExpectedReply(0x89, 0, 0, 0));
  EXPECT_EQ(replies[1], ExpectedReply(0x8A, 0, 0, 0));
  EXPECT_EQ(replies[2], ExpectedReply(0x8B, 0, 0, 0));

  const Bytes finger = line_.Exchange(CommandFrame(0x81, 0x01, 0x90, 1), 352);
  ASSERT_EQ(finger.size(), 352u);
  EXPECT_EQ(finger[5], 0);
  EXPECT_EQ(finger[11], 1) << "the enrolment code became the limit byte";
  EXPECT_NE(Bytes(finger.begin() + 12, finger.begin() + 350), Bytes(338, 0));
}

TEST_F(EnrolmentTest, AnExistingUserWithoutAFingerprintGetsOneAndKeepsTheRest) {
  EXPECT_EQ(Enrol(line_, 3, 0)[2][5], 0);
  const Bytes password = line_.Exchange(CommandFrame(0x81, 0x00, 0x03, 0), 21);
  EXPECT_EQ(password[11], 1) << "still an administrator";
  EXPECT_EQ(Bytes(password.begin() + 14, password.begin() + 18), (Bytes{0x00, 0x01, 0xE2, 0x40}))
      << "password kept";
}

TEST_F(EnrolmentTest, RefusalsReachTheThirdReply) {
  // User 300 already has a fingerprint: every reply of the three says so,
  // and the fingerprint stays as it was.
  for (const Bytes& reply : Enrol(line_, 300, 0)) EXPECT_EQ(reply[5], 6);
  const Bytes finger = line_.Exchange(CommandFrame(0x81, 0x01, 0x2C, 1), 352);
  EXPECT_EQ(Bytes(finger.begin() + 12, finger.begin() + 350), FixtureFinger());

  EXPECT_EQ(Enrol(line_, 0, 0)[2][5], 1) << "user id 0";
  // A third frame out of turn.
  EXPECT_EQ(line_.Exchange(CommandFrame(0x8B, 0, 0, 0, 1, 0xF5), 8)[5], 1);
  // Another command between the frames ends the enrolment.
  line_.Exchange(CommandFrame(0x89, 0x01, 0x90, 8, 1, 0xF5), 8);
  line_.Exchange(CommandFrame(0x80), 22);
  EXPECT_EQ(line_.Exchange(CommandFrame(0x8A, 0, 0, 0, 1, 0xF5), 8)[5], 1);
}

TEST(LockSimEnrolment, AFullFingerStoreRefusesWith4) {
  // 1600 sample users hold more fingerprints than the store takes.
  LockSimProcess sim({"--users", "1600"});
  LockLine line(sim.PtyPath());
  const auto replies = Enrol(line, 1601, 0);
  EXPECT_EQ(replies[2][5], 4);
  EXPECT_EQ(line.Exchange(CommandFrame(0x81, 0x06, 0x41, 0), 21)[5], 5) << "no user was made";
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

std::time_t LockClock(LockLine& line) {
  const Bytes r = line.Exchange(CommandFrame(0x87), 18);
  if (r.size() != 18u || r[5] != 0) {
    ADD_FAILURE() << "clock reply " << Hex(r);
    return 0;
  }
  std::tm tm{};
  tm.tm_year = 100 + r[10];
  tm.tm_mon = r[11] - 1;
  tm.tm_mday = r[12];
  tm.tm_hour = r[13];
  tm.tm_min = r[14];
  tm.tm_sec = r[15];
  tm.tm_isdst = -1;
  // The weekday byte: 1 Monday to 7 Sunday.
  std::tm check = tm;
  mktime(&check);
  EXPECT_EQ(r[9], check.tm_wday == 0 ? 7 : check.tm_wday);
  return mktime(&tm);
}

TEST(LockSimClock, RunsWithThePcAndCanBeSet) {
  TempDir dir;
  const std::string state = WriteFixtureLock(dir);
  {
    LockSimProcess sim({"--state", state});
    LockLine line(sim.PtyPath());
    EXPECT_LE(std::abs(LockClock(line) - std::time(nullptr)), 2);

    // 2009-05-01 14:30:00, a Friday.
    const Bytes set = DataFrame(0x93, {5, 9, 5, 1, 14, 30, 0});
    EXPECT_EQ(Hex(set), "F6 01 93 00 07 00 95 F6 F6 05 09 05 01 0E 1E 00 18 F6");
    EXPECT_EQ(line.Exchange(set, 8), ExpectedReply(0x93, 0, 0, 0));
    EXPECT_LE(std::abs(LockClock(line) - LocalTime(2009, 5, 1, 14, 30, 0)), 2);
  }
  // The setting is kept: the clock goes on from it after a restart.
  LockSimProcess sim({"--state", state});
  LockLine line(sim.PtyPath());
  EXPECT_LE(std::abs(LockClock(line) - LocalTime(2009, 5, 1, 14, 30, 0)), 3);
}

}  // namespace
}  // namespace orvo::test
