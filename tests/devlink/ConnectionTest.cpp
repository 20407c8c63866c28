// Opening the link: wake-ups, pauses, what counts as an answer, and the
// wait table that every open reloads.

#include "devlink/Connection.h"
#include "tests/devlink/ScriptedLock.h"

namespace orvo::test {
namespace {

using namespace devlink;

// The wake-up frame to machine 1; its check byte 81 is 01^80.
const char* const kWakeUp = "send F6 01 80 00 00 00 81 F6 /500";

class ConnectionTest : public ScriptedLockTest {};

// An answer to the first wake-up returns 1 at once, with no further wake-up and no 300 ms pause.
TEST_F(ConnectionTest, LockAnsweringTheFirstWakeUpGetsOneWakeUp) {
  lock.Answer(Hex("F6 01 C0 00 00 00 C1 F6"));
  EXPECT_EQ(OpenConnection(device, 1, 19200, 1), 1);
  EXPECT_EQ(lock.Log(), (std::vector<std::string>{"open 1 19200", kWakeUp, "sleep 101", "read 22"}));
}

// A silent lock gets three wake-ups, with a 300 ms pause before the second and the third, and the
// open returns 0.
TEST_F(ConnectionTest, SilentLockGetsThreeWakeUpsThreeHundredMillisecondsApart) {
  EXPECT_EQ(OpenConnection(device, 1, 19200, 1), 0);
  EXPECT_EQ(lock.Log(), (std::vector<std::string>{
                            "open 1 19200", kWakeUp, "sleep 101", "read 22",  //
                            "sleep 300", kWakeUp, "sleep 101", "read 22",     //
                            "sleep 300", kWakeUp, "sleep 101", "read 22"}));
}

// A failed open skips the first wake-up, yet the two paced retries still go out and the result is
// 0.
TEST_F(ConnectionTest, PortThatWillNotOpenStillGetsTheLastTwoWakeUps) {
  // Only the low 8 bits of the open result count: 0x100 is a failed open.
  for (std::int32_t failed : {0, 0x100}) {
    SCOPED_TRACE(failed);
    ScriptedLock closed;
    Device d(closed);
    closed.OpenResult(failed);
    EXPECT_EQ(OpenConnection(d, 3, 9600, 1), 0);
    EXPECT_EQ(closed.Log(), (std::vector<std::string>{
                                "open 3 9600",                                 //
                                "sleep 300", kWakeUp, "sleep 101", "read 22",  //
                                "sleep 300", kWakeUp, "sleep 101", "read 22"}));
  }
}

// Silence(2) swallows the first two wake-ups. A three-byte reply whose last byte is non-zero is
// enough for the third.
TEST_F(ConnectionTest, LockAnsweringOnlyTheThirdWakeUpIsConnected) {
  lock.Silence(2);
  lock.Answer(Hex("00 00 01"));
  EXPECT_EQ(OpenConnection(device, 1, 19200, 1), 1);
  EXPECT_EQ(lock.Sends(), 3);
}

TEST_F(ConnectionTest, AnyNonZeroByteOfTheWakeUpReplyIsAnAnswer) {
  // The offsets 0, 7 and 21 try the first, a middle and the last byte of the 22 bytes read.
  for (std::size_t at : {0u, 7u, 21u}) {
    SCOPED_TRACE(at);
    ScriptedLock l;
    Device d(l);
    Bytes reply(22, 0);
    reply[at] = 1;
    l.Answer(reply);
    EXPECT_TRUE(WakeUp(d, 1));
  }
  lock.Answer(Bytes(22, 0));
  EXPECT_FALSE(WakeUp(device, 1)) << "22 zero bytes are no answer";
}

// EndCommand returns the serial read result as it stands (17), and CloseConnection returns 1 after
// logging the close.
TEST_F(ConnectionTest, EndCommandAndCloseHandBackTheSerialResults) {
  lock.ReadResult(17);
  EXPECT_EQ(EndCommand(device, 1), 17);
  EXPECT_EQ(CloseConnection(device), 1);
  EXPECT_EQ(lock.Log().back(), "close");
}

class WaitTableTest : public ::testing::Test {
 protected:
  // Writes the text as QXData.ini, loads a fresh table from it and returns its WokeUp entry.
  std::uint16_t WokeUp(const std::string& iniText) {
    folder.WriteFile("QXData.ini", iniText);
    WaitTable table;
    table.Load(WaitTableFile());
    return table[Wait::WokeUp];
  }
  ProgramFolder folder;
};

// Any key that is absent or not a number, or any wrong section, leaves the default 100. Numbers
// wrap into 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535.
TEST_F(WaitTableTest, ValuesDefaultsAndWrapping) {
  struct Case {
    const char* ini;
    std::uint16_t wokeUp;
  } cases[] = {
      {"[info]\ns_wokeUp=250\n", 250},
      {"[INFO]\nS_WOKEUP=250\n", 250},           // profile rules: any letter case
      {"[info]\ns_readRecord=7\n", 100},          // key missing
      {"[info]\ns_wokeUp=fast\n", 100},           // not a number
      {"[info]\ns_wokeUp=\n", 100},               // empty
      {"[info]\ns_wokeUp=70000\n", 4464},         // modulo 65536
      {"[info]\ns_wokeUp=-1\n", 65535},
      {"[other]\ns_wokeUp=250\n", 100},           // wrong section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    EXPECT_EQ(WokeUp(c.ini), c.wokeUp);
  }
}

// Without the file WokeUp defaults to 100 and each other wait to 500.
TEST_F(WaitTableTest, NoFileGivesEveryDefault) {
  std::filesystem::remove(folder / "QXData.ini");
  WaitTable table;
  table.Load(WaitTableFile());
  EXPECT_EQ(table[Wait::WokeUp], 100);
  for (Wait w : {Wait::ReadReg, Wait::DeleteReg, Wait::ClearReg, Wait::ReadRecord,
                 Wait::DeleteRecord, Wait::SetDateTime, Wait::ReadDateTime, Wait::ReadUserInfo,
                 Wait::SetPeriod, Wait::ReadPeriod, Wait::RegFinger1, Wait::RegFinger2,
                 Wait::RegFinger3})
    EXPECT_EQ(table[w], 500);
}

// Comparing against a table loaded from an absent file checks all kWaitCount entries, not only the
// ones listed by name.
TEST_F(WaitTableTest, InstalledFileHoldsTheDefaults) {
  WaitTable installed, none;
  installed.Load(WaitTableFile());
  none.Load(folder / "absent.ini");
  for (std::size_t i = 0; i < kWaitCount; ++i)
    EXPECT_EQ(installed[static_cast<Wait>(i)], none[static_cast<Wait>(i)]) << i;
}

// Each open answered at the first wake-up sleeps once, for the WokeUp wait. The sleeps 4464 and
// then 20 show that the second open read the rewritten file and did not keep the first table.
TEST_F(ConnectionTest, EveryOpenReloadsTheWaitTable) {
  folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=70000\n[timing]\npaced=0\n");
  lock.Answer(Hex("01"));
  OpenConnection(device, 1, 19200, 1);
  folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=20\n[timing]\npaced=0\n");
  lock.Answer(Hex("01"));
  OpenConnection(device, 1, 19200, 1);
  EXPECT_EQ(lock.Sleeps(), (std::vector<std::string>{"sleep 4464", "sleep 20"}));
}

}  // namespace
}  // namespace orvo::test
