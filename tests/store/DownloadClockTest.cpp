// The lock's clock at the end of every download: read once on the
// download's own link before its end frame, compared with the PC's against
// Orvo.ini [clock] warn_minutes, and never a reason to lose records or to
// change the download's outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/store/ClockWords.h"
#include "app/store/DateTimeBridge.h"
#include "app/store/LockClock.h"
#include "app/store/RecordDownload.h"
#include "common/IniFile.h"
#include "tests/store/RecordTables.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

using test::NumberedRecords;
using Log = std::vector<std::string>;

// A clock reading and the PC's are taken a moment apart.
constexpr std::int64_t kSlackSeconds = 2;

class DownloadClockTest : public test::RecordStoreTest {
 protected:
  // The lock's clock `seconds` ahead of the PC's (behind when negative).
  void LockClockOff(std::int64_t seconds) { Lock().clock = QDateTimeToValue(PcClock().addSecs(seconds)); }

  // Sixty records, in three blocks, from the lock's first record on.
  TRecordDownloadResult DownloadSixty() {
    ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {0, NumberedRecords(26, 25)}, {0, NumberedRecords(51, 10)},
                        {kStatusNoRecord}});
    Lock().log.clear();
    return DownloadRecords(0, kAllRecordsUpper);
  }

  void WarnMinutes(const std::string& value) { IniFile(folder / "Orvo.ini").WriteString("clock", "warn_minutes", value); }
};

TEST_P(DownloadClockTest, EachKindOfClockIsToldAndTheRecordsStayStored) {
  const QDateTime notADate = WallClock(QDate(2000, 1, 1), QTime(0, 0));  // what the library reads from no date
  struct Case {
    const char* what;
    std::function<void(test::ScriptedLock&)> clock;
    TClockState state;
    bool off;
    std::int64_t ahead;
    const char* sentence;
  };
  const Case cases[] = {
      {"ahead beyond the limit", [&](auto&) { LockClockOff(600); }, TClockState::Read, true, 600,
       "The lock's clock is 10 minutes ahead of this computer."},
      {"behind beyond the limit", [&](auto&) { LockClockOff(-420); }, TClockState::Read, true, -420,
       "The lock's clock is 7 minutes behind this computer."},
      {"hours behind", [&](auto&) { LockClockOff(-(3 * 3600 + 240)); }, TClockState::Read, true, -(3 * 3600 + 240),
       "The lock's clock is 3 hours behind this computer."},
      {"days ahead", [&](auto&) { LockClockOff(40 * 86400); }, TClockState::Read, true, 40 * 86400,
       "The lock's clock is 40 days ahead of this computer."},
      {"within the limit", [&](auto&) { LockClockOff(-100); }, TClockState::Read, false, -100, ""},
      {"not a valid date", [&](auto& lock) { lock.clock = QDateTimeToValue(notADate); }, TClockState::NotADate, true,
       0, "The lock's clock holds no valid date and time: check its battery and set its clock."},
      {"no reply to the clock", [&](auto& lock) { lock.clockStatus = kStatusTimeout; }, TClockState::NoReply, false,
       0, "The lock's clock could not be read."},
      {"the clock refused", [&](auto& lock) { lock.clockStatus = 1; }, TClockState::NoReply, false, 0,
       "The lock's clock could not be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lock().clockStatus = kStatusSuccess;
    LockClockOff(0);
    c.clock(Lock());

    const TRecordDownloadResult r = DownloadSixty();

    EXPECT_EQ(r.status, kStatusSuccess);
    EXPECT_EQ(r.stored, 60);
    EXPECT_EQ(r.next, 61);
    EXPECT_EQ(test::LockNext(), "61");
    EXPECT_EQ(Records("ORVO_RECORD").size(), 60u);
    // Once, on the download's link, after its last block and before its
    // end frame.
    EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "read records 1 from 0", "read records 1 from 26",
                               "read records 1 from 51", "read records 1 from 61", "read clock 1", "end 1", "close"}));
    EXPECT_EQ(r.clock.state, c.state);
    EXPECT_EQ(r.clock.off, c.off);
    EXPECT_NEAR(static_cast<double>(r.clock.aheadSeconds), static_cast<double>(c.ahead), kSlackSeconds);
    EXPECT_EQ(ClockSentence(r.clock, TClockWords::English).toStdString(), c.sentence);
  }
}

// A lock that never answered has no clock to tell of, and one that fell
// silent in the middle of its records is not waited for once more.
TEST_P(DownloadClockTest, ALockThatDidNotAnswerIsNotAskedItsClock) {
  Lock().answers = false;
  EXPECT_EQ(DownloadRecords(0, kAllRecordsUpper).clock.state, TClockState::NotAsked);

  Lock().answers = true;
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {kStatusTimeout}});
  Lock().log.clear();
  const TRecordDownloadResult fellSilent = DownloadRecords(0, kAllRecordsUpper);
  EXPECT_EQ(fellSilent.status, kStatusTimeout);
  EXPECT_EQ(fellSilent.clock.state, TClockState::NotAsked);
  EXPECT_EQ(ClockSentence(fellSilent.clock, TClockWords::English), QString());
  EXPECT_EQ(std::count(Lock().log.begin(), Lock().log.end(), "read clock 1"), 0);

  // A lock with nothing new answered: its clock is asked all the same.
  LockClockOff(-420);
  ScriptRecordBlocks({{kStatusNoRecord}});
  const TRecordDownloadResult nothingNew = DownloadRecords(61, kAllRecordsUpper);
  EXPECT_EQ(nothingNew.status, kStatusNoRecord);
  EXPECT_EQ(nothingNew.clock.state, TClockState::Read);
  EXPECT_TRUE(nothingNew.clock.off);
}

TEST_P(DownloadClockTest, TheLimitComesFromOrvoIni) {
  LockClockOff(4 * 60);
  struct Case {
    const char* value;  // nullptr: no such key
    bool off;
  };
  const Case cases[] = {{nullptr, true}, {"5", false}, {"3", true}, {"0", true},
                        {"many", true},  {"-1", true}, {" 10 ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "no key");
    if (c.value) WarnMinutes(c.value);
    EXPECT_EQ(DownloadSixty().clock.off, c.off);
  }
  // 0 tells of any difference, a clock that is right included.
  WarnMinutes("0");
  LockClockOff(0);
  const TRecordDownloadResult right = DownloadSixty();
  EXPECT_TRUE(right.clock.off);
  EXPECT_TRUE(ClockSentence(right.clock, TClockWords::English).contains("less than a minute"));
}

ORVO_ON_BOTH_ENGINES(DownloadClockTest);

}  // namespace
}  // namespace orvo
