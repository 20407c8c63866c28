// The real libQXData.so over libHComm.so and a pseudo-terminal, against the
// simulated lock orvo-locksim.

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "common/DateTimeValue.h"
#include "common/ExchangeFile.h"
#include "common/RecTime.h"
#include "devlink/QXData.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

// Port 1 is mapped onto the simulator's pseudo-terminal in the fixture constructor; kMachine is
// the machine id every command below addresses.
constexpr std::uint8_t kPort = 1;
constexpr std::int32_t kBaud = 19200;
constexpr std::uint8_t kMachine = 1;

class RoundTripTest : public ::testing::Test {
 protected:
  // The simulator holds 60 records and 230 users, the counts the block tests below expect; the
  // port must be mapped before any QX_OpenConnection can reach it.
  RoundTripTest() : sim({"--records", "60", "--users", "230"}) {
    folder.MapPort(kPort, sim.PtyPath());
    // Short waits: the simulator answers at once.
    folder.WriteFile("QXData.ini",
                     "[info]\ns_wokeUp=20\ns_readRecord=20\ns_readUserInfo=20\ns_setDateTime=20\n"
                     "s_readDateTime=20\ns_setPeriod=20\ns_readPeriod=20\ns_deleteRecord=20\n");
  }
  // The QX_ calls keep one library-wide connection, so each test closes it here even when an
  // assertion ended the test early.
  ~RoundTripTest() override { QX_CloseConnection(); }

  void Open() { ASSERT_EQ(QX_OpenConnection(kPort, kBaud, kMachine), 1); }

  ProgramFolder folder;
  LockSimProcess sim;
};

// Values 4k..4k+3 of x5.xml for every record k of the block.
std::vector<std::array<std::string, 4>> RecordBlock() {
  // x5.xml holds up to 25 records of 4 values each; the loop stops at the first record whose
  // number value is empty, e.g. a block of 10 leaves values[40] empty.
  std::array<std::string, 4> names;
  std::array<std::string, 100> values;
  ReadExchangeFile("x5.xml", names, values);
  std::vector<std::array<std::string, 4>> records;
  for (std::size_t k = 0; k < 25 && !values[4 * k].empty(); ++k)
    records.push_back({values[4 * k], values[4 * k + 1], values[4 * k + 2], values[4 * k + 3]});
  return records;
}

// x12.xml holds up to 50 users of 3 values each, the id first; std::stoi throws if an id is not a
// number.
std::vector<int> UserIds() {
  std::array<std::string, 3> names;
  std::array<std::string, 150> values;
  ReadExchangeFile("x12.xml", names, values);
  std::vector<int> ids;
  for (std::size_t k = 0; k < 50 && !values[3 * k].empty(); ++k) ids.push_back(std::stoi(values[3 * k]));
  return ids;
}

// A link needs a lock that answers: once the simulator is switched off or stopped, the open
// returns 0.
TEST_F(RoundTripTest, OpenFindsTheLockAndNotAStoppedOne) {
  EXPECT_EQ(QX_OpenConnection(kPort, kBaud, kMachine), 1);
  EXPECT_GT(QX_EndCommand(kMachine), 0);
  QX_CloseConnection();

  sim.SwitchOff();
  EXPECT_EQ(QX_OpenConnection(kPort, kBaud, kMachine), 0) << "silent lock";
  QX_CloseConnection();

  sim.Stop();
  EXPECT_EQ(QX_OpenConnection(kPort, kBaud, kMachine), 0) << "simulator gone";
}

TEST_F(RoundTripTest, SixtyRecordsComeInBlocksOfTwentyFiveTwentyFiveAndTen) {
  Open();
  std::vector<std::size_t> blocks;
  std::int32_t next = 1;
  std::uint8_t status = 0;
  // Each block moves next on by its size, so the reads ask for 1, 26, 51 and then 61, which lies
  // past the 60 records and ends the loop with a nonzero status.
  while ((status = QX_ReadRecord(kMachine, next)) == 0) {
    const auto block = RecordBlock();
    ASSERT_FALSE(block.empty());
    for (const auto& r : block) {
      EXPECT_EQ(r[0], std::to_string(next)) << "numbers follow on";
      EXPECT_TRUE(ParseRecTime(r[2]).has_value()) << r[2];
      ++next;
    }
    blocks.push_back(block.size());
  }
  EXPECT_EQ(blocks, (std::vector<std::size_t>{25, 25, 10}));
  EXPECT_NE(status, 0);
  EXPECT_NE(status, 8) << "the lock answered, with its own status";
  QX_EndCommand(kMachine);
}

TEST_F(RoundTripTest, TwoHundredThirtyUsersComeInBlocksOfFifty) {
  Open();
  std::set<int> seen;
  std::vector<std::size_t> blocks;
  // Each block moves next to the last id plus one, so the reads ask for 0, 51, 101, 151, 201 and
  // 231; the last succeeds with an empty file, which ends the loop.
  std::uint16_t next = 0;
  for (;;) {
    ASSERT_EQ(QX_ReadUserInfo(kMachine, next), 0);
    const auto ids = UserIds();
    if (ids.empty()) break;
    blocks.push_back(ids.size());
    seen.insert(ids.begin(), ids.end());
    next = static_cast<std::uint16_t>(ids.back() + 1);
  }
  EXPECT_EQ(blocks, (std::vector<std::size_t>{50, 50, 50, 50, 30}));
  EXPECT_EQ(seen.size(), 230u);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 230);
}

TEST_F(RoundTripTest, ClockSetAndReadBack) {
  Open();
  const double set = ToDateTimeValue({2021, 6, 15, 10, 20, 30, 0});
  ASSERT_EQ(QX_SetDateTime(kMachine, set), 0);
  double read = 0;
  ASSERT_EQ(QX_ReadDateTime(kMachine, &read), 0);
  EXPECT_LT(std::fabs(read - set) * 86400.0, 5.0) << FormatDateTime(FromDateTimeValue(read));
}

TEST_F(RoundTripTest, PeriodsWrittenAndReadBackForAUserAndForTheLock) {
  Open();
  // Byte 11 carries the user, so the two writes differ, and a read that returned the other write's
  // periods would fail the comparison.
  for (std::uint16_t user : {std::uint16_t{5}, std::uint16_t{0}}) {
    SCOPED_TRACE(user);
    const std::uint8_t periods[18] = {8, 0, 0, 12, 0, 0, 13, 30, 0, 18, 0, static_cast<std::uint8_t>(user), 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(QX_SetPeriod(kMachine, user, periods), 0);
    // The user is passed by pointer and may be written back, so the test checks that it comes back
    // as asked.
    std::uint16_t asked = user;
    std::uint8_t back[18] = {};
    ASSERT_EQ(QX_ReadPeriod(kMachine, &asked, back), 0);
    EXPECT_EQ(asked, user);
    EXPECT_TRUE(std::equal(std::begin(periods), std::end(periods), back));
  }
}

// The error text must name the exchange file's full path, and the next successful call must clear
// it.
TEST_F(RoundTripTest, UnwritableExchangeFileIsReportedNotSuccess) {
  Open();
  folder.WriteFile("xml/x5.xml", "this is not XML");
  EXPECT_EQ(QX_ReadRecord(kMachine, 1), QX_STATUS_LIBRARY_ERROR);
  const std::string error = QX_LastError();
  EXPECT_NE(error.find((folder / "xml" / "x5.xml").string()), std::string::npos) << error;

  EXPECT_EQ(QX_ReadUserInfo(kMachine, 1), 0);
  EXPECT_STREQ(QX_LastError(), "") << "the next call starts clean";
}

// No Open comes first: each null pointer has to be refused with the library error before any link
// is used.
TEST_F(RoundTripTest, NullPointersAreRefusedNotFollowed) {
  EXPECT_EQ(QX_ReadDateTime(kMachine, nullptr), QX_STATUS_LIBRARY_ERROR);
  EXPECT_NE(std::string(QX_LastError()), "");
  EXPECT_EQ(QX_ReadPeriod(kMachine, nullptr, nullptr), QX_STATUS_LIBRARY_ERROR);
  EXPECT_EQ(QX_DeleteRecord(kMachine, 0, nullptr), QX_STATUS_LIBRARY_ERROR);
}

}  // namespace
}  // namespace orvo::test
