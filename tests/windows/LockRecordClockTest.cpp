// The Lock Record window tells of the lock's clock after each download, in
// the outcome, and offers to set a clock that is off from this computer at
// once; with every lock, per lock. Against simulated locks whose clocks run
// off, hold no date or do not answer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/store/LockClock.h"
#include "app/store/Locks.h"
#include "app/windows/UniLockRecord.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

constexpr const char* kQuestion = "?Set the lock's clock from this computer now?";
constexpr const char* kSet = "The lock's clock is set from this computer.";
// A clock reading and the PC's are taken a moment apart.
constexpr std::int64_t kSlackSeconds = 2;

// The current lock's clock minus the PC's, read on a link of its own.
std::optional<std::int64_t> LockAhead() {
  QDateTime lock;
  if (ReadLockClock(lock) != kStatusSuccess) return std::nullopt;
  return PcClock().secsTo(lock);
}

// Downloads every record, in the window given, answering its questions yes
// or no; the notices and questions shown.
QStringList DownloadAll(TfrmLockRecord& window, bool answerYes, bool everyLock = false) {
  window.findChild<QRadioButton*>("rbAll")->click();
  window.findChild<QCheckBox*>("cbEveryLock")->setChecked(everyLock);
  test::NoticeLog notices(answerYes);
  window.findChild<QPushButton*>("btnDownload")->click();
  return notices.Messages();
}

TEST(LockRecordClockTest, TheOutcomeNamesTheClockAndASetClockFollowsAYes) {
  struct Case {
    const char* what;
    std::vector<std::string> clock;
    bool answerYes;
    QStringList notices;
    std::optional<std::int64_t> aheadAfter;  // none: not looked at
  };
  const Case cases[] = {
      {"ahead, declined", {"--clock-offset", "600"}, false,
       {"success\nThe lock's clock is 10 minutes ahead of this computer.", kQuestion}, 600},
      {"behind, set", {"--clock-offset", "-420"}, true,
       {"success\nThe lock's clock is 7 minutes behind this computer.", kQuestion, kSet}, 0},
      {"within the limit", {"--clock-offset", "30"}, true, {"success"}, 30},
      {"not a valid date, set", {"--fault", "bad-clock"}, true,
       {"success\nThe lock's clock holds no valid date and time: check its battery and set its clock.", kQuestion,
        kSet},
       std::nullopt},
      {"no reply", {"--fault", "silent-clock"}, true, {"success\nThe lock's clock could not be read."}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"--records", "60"};
    args.insert(args.end(), c.clock.begin(), c.clock.end());
    test::LockedProgram program(args);
    TfrmLockRecord window;
    window.show();

    EXPECT_EQ(DownloadAll(window, c.answerYes), c.notices);
    EXPECT_EQ(test::LockNext(), "61") << "the records are stored whatever the clock";
    if (c.aheadAfter) {
      const auto ahead = LockAhead();
      ASSERT_TRUE(ahead.has_value());
      EXPECT_NEAR(static_cast<double>(*ahead), static_cast<double>(*c.aheadAfter), kSlackSeconds);
    }
  }
}

// A download that found nothing new still names a clock that is off.
TEST(LockRecordClockTest, NoRecordStillNamesTheClock) {
  test::LockedProgram program({"--records", "0", "--clock-offset", "-420"});
  TfrmLockRecord window;
  window.show();
  EXPECT_EQ(DownloadAll(window, false),
            (QStringList{"no record\nThe lock's clock is 7 minutes behind this computer.", kQuestion}));
}

// Each lock's clock under its own line; each lock that is off is offered
// by name, and a yes sets that lock's clock only.
TEST(LockRecordClockTest, EveryLockIsOfferedItsOwnSetting) {
  test::LockedProgram program({"--records", "3", "--clock-offset", "-420"});
  test::LockSimProcess backSim({"--records", "2", "--clock-offset", "900"});
  program.folder.MapPort(2, backSim.PtyPath());
  TSiteLock back;
  back.lockName = "Back door";
  back.link = {2, 19200, 1};
  back.lockId = TLocks().Add(back);
  const QString front = QString::fromStdString(CurrentLockName());
  TfrmLockRecord window;
  window.show();

  const QStringList notices = DownloadAll(window, true, true);
  EXPECT_EQ(notices, (QStringList{"every lock was read\n" + front + ": 3 records stored, 3 new in the backup\n" +
                                      front + ": The lock's clock is 7 minutes behind this computer.\n"
                                              "Back door: 2 records stored, 2 new in the backup\n"
                                              "Back door: The lock's clock is 15 minutes ahead of this computer.",
                                  "?Set the clock of the lock " + front + " from this computer now?", kSet,
                                  "?Set the clock of the lock Back door from this computer now?", kSet}));
  EXPECT_NEAR(static_cast<double>(LockAhead().value_or(-1000)), 0, kSlackSeconds);
  {
    TUseLock use(back);
    EXPECT_NEAR(static_cast<double>(LockAhead().value_or(-1000)), 0, kSlackSeconds);
  }
  EXPECT_EQ(CurrentLockName(), front.toStdString()) << "the current lock stays";
}

}  // namespace
}  // namespace orvo
