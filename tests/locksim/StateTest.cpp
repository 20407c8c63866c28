// The lock's state on disk: kept across a restart, the record log written
// only when it changes, and files that cannot be read refused with a clear
// message and left as they are.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/locksim/LockFixture.h"
#include "tests/locksim/LockLine.h"
#include "tests/support/LockSimProcess.h"
#include "tools/locksim/StateFile.h"

namespace orvo::test {
namespace {

using ::testing::HasSubstr;
namespace ls = orvo::locksim;

// Returns the file's inode number, or 0 when stat fails, as for a missing file; the tests read a
// changed number as the log having been written anew.
ino_t Inode(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Three changes are made in one run, the process is killed, and a second run on the same state
// file must show all of them; that run's --records and --users would build a sample lock, but the
// existing state file wins.
TEST(LockSimState, ChangesSurviveARestart) {
  TempDir dir;
  const std::string state = WriteFixtureLock(dir);
  // Period data for user 301, sent with the 0x95 frame and expected back unchanged from 0xA5 after
  // the restart.
  const Bytes set = {6, 0, 0, 9, 15, 30, 10, 0, 0, 16, 0, 0, 18, 0, 0, 23, 59, 59};
  {
    // The inner scope ends the first simulator before the second opens the same state file.
    LockSimProcess sim({"--state", state});
    LockLine line(sim.PtyPath());
    ASSERT_EQ(line.Exchange(CommandFrame(0x82, 0x00, 0x03, 7), 8)[5], 0);         // user 3 goes
    // The user number goes high byte first: 0x01, 0x2D is 1*256 + 45 = 301.
    ASSERT_EQ(line.Exchange(DataFrame(0x95, Bytes{0x01, 0x2D} + set), 8)[5], 0);  // periods of 301
    ASSERT_EQ(line.Exchange(CommandFrame(0x84, 0, 0, 6), 8)[4], 1);               // record 5 goes
    // Killed rather than stopped: every change must be on disk already.
    kill(sim.Pid(), SIGKILL);
  }
  LockSimProcess sim({"--state", state, "--records", "500", "--users", "50"});
  LockLine line(sim.PtyPath());
  EXPECT_EQ(line.Exchange(CommandFrame(0x88, 0, 0, 0), 211)[4], 2)
      << "users 300 and 301; the sample options are ignored";
  EXPECT_EQ(line.Exchange(CommandFrame(0x81, 0x00, 0x03, 0), 21)[5], 5);
  EXPECT_EQ(line.Exchange(CommandFrame(0xA5, 0x01, 0x2D, 0), 31),
            ExpectedReply(0xA5, 0, 0, 0, Bytes{0x01, 0x2D} + set));
  // Record 5 was deleted, so two records remain; byte 11 is only the low byte of 100000, which is
  // 0x0186A0.
  const Bytes records = line.Exchange(CommandFrame(0x83, 0, 0, 0), 311);
  EXPECT_EQ(records[4], 2);
  EXPECT_EQ(records[11], 0xA0) << "the first record left is 100000";
}

// Reads and user changes must rewrite the settings file but leave the record log alone; only the
// clear below replaces the log, which then parses to no records.
TEST(LockSimState, TheRecordLogIsWrittenOnlyWhenItChanges) {
  TempDir dir;
  const std::string state = WriteFixtureLock(dir);
  const fs::path log = state + ".records";
  LockSimProcess sim({"--state", state});
  LockLine line(sim.PtyPath());

  // Both are taken before any exchange, so a write during the three steps below shows up.
  const ino_t logBefore = Inode(log);
  const std::string settingsBefore = dir.ReadFile("lock.state");
  line.Exchange(CommandFrame(0x83, 0, 0, 0), 311);
  line.Exchange(DataFrame(0x93, {5, 9, 5, 1, 14, 30, 0}), 8);
  line.Exchange(CommandFrame(0x82, 0x01, 0x2D, 1), 8);
  EXPECT_EQ(Inode(log), logBefore) << "reads and user changes leave the log alone";
  EXPECT_NE(dir.ReadFile("lock.state"), settingsBefore) << "but save the rest";

  line.Exchange(CommandFrame(0x84, 0, 0, 0), 8);
  EXPECT_NE(Inode(log), logBefore);
  // Seeded with one record, so an empty result shows the parse replaced the vector's content
  // rather than adding to it.
  std::vector<ls::Record> records{{1, 1, 1, {}}};
  ls::ParseRecords(dir.ReadFile(log.filename()), log.string(), records);
  EXPECT_TRUE(records.empty());
}

// A state file that does not exist yet is filled from the sample options as soon as the simulator
// starts, before any exchange; a later run with another seed must read the stored lock instead of
// building one, so block 1 and the user count of 12 come back.
TEST(LockSimState, ANewStateFileGetsTheSampleLockAtOnce) {
  TempDir dir;
  const std::string state = (dir / "new.state").string();
  Bytes firstBlock;
  {
    LockSimProcess sim({"--state", state, "--records", "40", "--users", "12", "--seed", "7"});
    EXPECT_TRUE(fs::exists(state));
    EXPECT_TRUE(fs::exists(state + ".records"));
    LockLine line(sim.PtyPath());
    firstBlock = line.Exchange(CommandFrame(0x83, 0, 0, 1), 311);
  }
  LockSimProcess sim({"--state", state, "--seed", "8"});
  LockLine line(sim.PtyPath());
  EXPECT_EQ(line.Exchange(CommandFrame(0x83, 0, 0, 1), 311), firstBlock);
  EXPECT_EQ(line.Exchange(CommandFrame(0x88, 0, 0, 0), 211)[4], 12);
}

// Each case breaks either the settings or the record log of a fresh fixture; start must then fail
// with exit status 1 and a message naming the file and line, and both files must stay byte for
// byte as they were.
TEST(LockSimState, AFileThatCannotBeReadIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* name;
    std::string settings;  // empty: keep the fixture's
    std::string records;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"another kind of file", "hello\n", "", "lock.state:1: not a lock state file"},
      {"a newer version", "orvo-locksim-state 2\nend\n", "",
       "lock.state:1: version 2 of a lock state file is not known"},
      {"cut short", "orvo-locksim-state 1\nuser 3 1 7 1 -\n", "",
       "lock.state:2: the file ends without its \"end\" line"},
      {"user type 0", "orvo-locksim-state 1\nuser 3 1 0 1 -\nend\n", "",
       "lock.state:2: the user type must be a whole number from 1 to 15"},
      {"a short fingerprint", "orvo-locksim-state 1\nuser 3 1 1 1 abcd\nend\n", "",
       "lock.state:2: a fingerprint is"},
      {"a period of hour 24",
       "orvo-locksim-state 1\nperiod 0 24:00:00-12:00:00 00:00:00-00:00:00 00:00:00-00:00:00\nend\n", "",
       "lock.state:2: a period holds an hour above 23"},
      {"periods of an unknown user",
       "orvo-locksim-state 1\nperiod 9 08:00:00-12:00:00 00:00:00-00:00:00 00:00:00-00:00:00\nend\n", "",
       "lock.state:2: a period for user 9"},
      {"an unknown keyword", "orvo-locksim-state 1\ncolour blue\nend\n", "",
       "lock.state:2: unknown keyword \"colour\""},
      {"records out of order", "",
       "orvo-locksim-records 1\ncount 2\n5 1 1 2009-05-01 14:30:00\n4 1 1 2009-05-01 14:30:00\nend\n",
       "lock.state.records:4: record numbers must rise"},
      {"a record of month 13", "", "orvo-locksim-records 1\ncount 1\n5 1 1 2009-13-01 14:30:00\nend\n",
       "lock.state.records:3: \"2009-13-01 14:30:00\" is not a date and time"},
      {"a record count that does not match", "",
       "orvo-locksim-records 1\ncount 2\n5 1 1 2009-05-01 14:30:00\nend\n",
       "lock.state.records:4: the count line says 2 records, the file holds 1"},
      {"a record log cut short", "", "orvo-locksim-records 1\ncount 1\n5 1 1 2009-05-01 14:30:00\n",
       "lock.state.records:3: the file ends without its \"end\" line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string state = WriteFixtureLock(dir);
    // An empty string keeps the fixture's file, so each case breaks only one of the two.
    if (!c.settings.empty()) dir.WriteFile("lock.state", c.settings);
    if (!c.records.empty()) dir.WriteFile("lock.state.records", c.records);
    const std::string settingsBefore = dir.ReadFile("lock.state"),
                      recordsBefore = dir.ReadFile("lock.state.records");
    // The simulator's failed start surfaces as a std::runtime_error whose what() carries both the
    // exit status and the simulator's message.
    try {
      LockSimProcess sim({"--state", state, "--records", "10"});
      ADD_FAILURE() << "started with a broken state";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr("exited with status 1"));
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    // Checked after the failed start: a refused file is neither repaired nor replaced by a new
    // sample lock.
    EXPECT_EQ(dir.ReadFile("lock.state"), settingsBefore);
    EXPECT_EQ(dir.ReadFile("lock.state.records"), recordsBefore);
  }
}

// Settings without their record log are refused, not treated as a new lock the way a missing state
// file is in the test above.
TEST(LockSimState, AMissingRecordLogIsAnError) {
  TempDir dir;
  const std::string state = WriteFixtureLock(dir);
  fs::remove(state + ".records");
  EXPECT_THAT(
      [&] {
        LockSimProcess sim({"--state", state});
      },
      ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("lock.state.records: the record log of")));
}

// A running lock makes new events: numbered on from its last record, from 1
// once a clear emptied it, and on disk by the time the sender is told.
TEST(LockSimState, NewEventsAreNumberedOnAndFromOneAfterAClear) {
  TempDir dir;
  const std::string state = WriteFixtureLock(dir);
  LockSimProcess sim({"--state", state});
  LockLine line(sim.PtyPath());
  // Parses the log as it is on disk at the moment of the call and returns the record numbers in
  // file order.
  const auto recordsOnDisk = [&] {
    std::vector<ls::Record> records;
    ls::ParseRecords(dir.ReadFile("lock.state.records"), "records", records);
    std::vector<std::uint32_t> numbers;
    for (const ls::Record& r : records) numbers.push_back(r.number);
    return numbers;
  };

  // The numbers in the file do not count; two events alike stay two.
  sim.AddRecords(state, "orvo-locksim-records 1\ncount 2\n7 3 1 2012-03-04 05:06:07\n8 3 1 2012-03-04 05:06:07\nend\n");
  // The fixture's 5, 100000 and 100001 are followed by the two added events as 100002 and 100003;
  // the 7 and 8 written in the file are not used.
  EXPECT_EQ(recordsOnDisk(), (std::vector<std::uint32_t>{5, 100000, 100001, 100002, 100003}));
  // 0x01, 0x86, 0xA2 is 100002 high byte first (65536 + 134*256 + 162), so the block starts at the
  // first added event.
  const Bytes block = line.Exchange(CommandFrame(0x83, 0x01, 0x86, 0xA2), 311);  // from 100002
  EXPECT_EQ(block[4], 2) << "both new events in the next block";
  // The first entry's fields from the added line "3 1 2012-03-04 05:06:07": two bytes for 3, one
  // for 1, then 12 for 2012 and one byte each for the rest.
  EXPECT_EQ(Bytes(block.begin() + 12, block.begin() + 21), (Bytes{0, 3, 1, 12, 3, 4, 5, 6, 7}));

  // Clears every record; the event added next must be numbered 1, whatever number (900) its file
  // gives.
  ASSERT_EQ(line.Exchange(CommandFrame(0x84, 0, 0, 0), 8)[5], 0);
  sim.AddRecords(state, "orvo-locksim-records 1\ncount 1\n900 301 2 2012-03-05 08:00:00\nend\n");
  EXPECT_EQ(recordsOnDisk(), std::vector<std::uint32_t>{1}) << "a cleared lock numbers from 1 again";

  // A file that cannot be read is said so and taken away; the lock goes on.
  sim.AddRecords(state, "orvo-locksim-records 1\ncount 2\nend\n");
  EXPECT_EQ(recordsOnDisk(), std::vector<std::uint32_t>{1});
  EXPECT_THAT(sim.ErrorOutput(), HasSubstr("lock.state.new:3: the count line says 2 records"));
  // The simulator keeps answering after the bad file and still holds only the record numbered 1.
  EXPECT_EQ(line.Exchange(CommandFrame(0x83, 0, 0, 0), 311)[4], 1);
}

// The in-memory form and the text form carry the same lock.
TEST(LockSimStateFormat, WritingAndReadingBackGivesTheSameLock) {
  TempDir dir;
  const std::string path = WriteFixtureLock(dir);
  // Load reads both fixture files; three users and user 300's fingerprint show it read more than
  // defaults.
  const ls::LockState fixture = ls::StateFile(path).Load();
  ASSERT_EQ(fixture.users.size(), 3u);
  EXPECT_EQ(fixture.users.at(300).finger, FixtureFinger());

  ls::LockState back;
  // Formatting then parsing each part into a fresh LockState must give an equal value, so every
  // field that is written is also read back.
  ls::ParseSettings(ls::FormatSettings(fixture), "settings", back);
  ls::ParseRecords(ls::FormatRecords(fixture.records), "records", back.records);
  EXPECT_EQ(back, fixture);
}

}  // namespace
}  // namespace orvo::test
