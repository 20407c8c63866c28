// The lock switched off in the middle of every lock operation the windows
// start: the simulated lock answers a given number of frames, then goes off
// as a power cut leaves it. The operation ends with its message, the program
// stays usable (no wait cursor, no link held, the window's controls back),
// and once the lock is on again the same operation works.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include <functional>
#include <memory>

#include "app/store/LockGate.h"
#include "app/windows/UniLockRecord.h"
#include "app/windows/UniPeriodQuery.h"
#include "app/windows/UniPeriodSetting.h"
#include "app/windows/UniPeriodSetting3.h"
#include "app/windows/UniSystemSetting.h"
#include "app/windows/UniUserManage.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/NoticeLog.h"

namespace orvo {
namespace {

// Users 1 and 2 administrators, user 3 not; no periods set.
constexpr const char* kLockState =
    "orvo-locksim-state 1\n"
    "user 1 1 1 111111 -\n"
    "user 2 1 1 222222 -\n"
    "user 3 0 1 333333 -\n"
    "end\n";

// Wait settings for the [info] section of QXData.ini, one per lock command named; they are written
// into the program folder before each case runs.
constexpr const char* kWaits =
    "[info]\ns_wokeUp=20\ns_readRecord=20\ns_deleteRecord=20\ns_readUserInfo=20\ns_deleteReg=20\n"
    "s_readPeriod=20\ns_setPeriod=300\ns_readDateTime=20\ns_setDateTime=60\n";

// ASSERT_NE returns only from this helper, so the caller goes on after recording the failure.
void Click(QWidget& w, const char* name) {
  auto* b = w.findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

// One operation: its window, what starts it, and what it shows with the lock
// going off after `answered` frames and then with the lock on again.
struct Case {
  const char* what;
  // Empty means the simulator runs from the state file written for the case.
  std::vector<std::string> lock;  // options of the simulated lock
  // How many frames the lock answers before it goes off; it becomes the --off-after option.
  int answered;
  std::function<std::unique_ptr<QWidget>()> open;
  std::function<void(QWidget&)> start;
  // Notice texts expected, in order, while the lock is off; whenOn holds those expected once it is
  // back on.
  QStringList whenOff;
  QStringList whenOn;
  std::function<void(QWidget&, test::LockedProgram&)> checkAfterOff = nullptr;
  // Passed to NoticeLog, so that questions such as the clear-lock one are answered yes.
  bool answerYes = false;
};

template <class Window>
std::unique_ptr<QWidget> Open() {
  auto w = std::make_unique<Window>();
  w->show();
  return w;
}

// Reads row 0, column 0 as an integer, the single cell of a count(*) query.
std::int64_t Count(test::LockedProgram& p, const std::string& sql) {
  const auto q = p.data->NewQuery();
  p.data->OpenQuery(sql, *q);
  return q->At(0, 0).AsInteger();
}

std::vector<Case> Cases() {
  const auto clickAll = [](QWidget& w) {
    // Choosing all records before Download.
    w.findChild<QRadioButton*>("rbAll")->click();
    Click(w, "btnDownload");
  };
  return {
      {"record download after two replies", {"--records", "60"}, 2, Open<TfrmLockRecord>, clickAll,
       {"Timeout"}, {"success"},
       [](QWidget&, test::LockedProgram& p) {
         EXPECT_EQ(Count(p, "select count(*) from ORVO_RECORD"), 25);  // the first block stays
         // The backup table keeps the same 25 rows as the record table.
         EXPECT_EQ(Count(p, "select count(*) from ORVO_BACKUPRECORD"), 25);
       }},
      {"clear lock between its check and the erase", {"--records", "60"}, 3, Open<TfrmLockRecord>,
       [](QWidget& w) { Click(w, "btnClearRecord"); },
       {"?the lock holds records not yet downloaded, they will be lost. clear the lock anyway?",
        "connected fail"},
       {"?the lock holds records not yet downloaded, they will be lost. clear the lock anyway?", "success"},
       nullptr, true},
      {"user download after its first block", {"--users", "120"}, 2, Open<TfrmUserManage>,
       [](QWidget& w) {
         // 1000 is more than the 120 users the simulated lock holds.
         w.findChild<QSpinBox*>("eRecords")->setValue(1000);
         Click(w, "btnDownload");
       },
       {"Timeout"}, {"success"},
       [](QWidget&, test::LockedProgram& p) {
         EXPECT_EQ(Count(p, "select count(*) from ORVO_USERINFO where thetime=1"), 50);
       }},
      {"user delete after the administrator check", {}, 3, Open<TfrmUserManage>,
       [](QWidget& w) {
         // The "not exists" guards insert the three users only into an empty table, because start
         // runs twice, with the lock off and then on, and must not add them again.
         Data().ExecuteSQL(
             "insert into ORVO_USERINFO(userId,userName,realName,thetime,userType,limited) "
             "select 1,1,'A',1,1,1 where not exists (select 1 from ORVO_USERINFO) union all "
             "select 2,2,'B',1,1,1 where not exists (select 1 from ORVO_USERINFO) union all "
             "select 3,3,'C',1,1,0 where not exists (select 1 from ORVO_USERINFO)");
         Click(w, "btnQuery");
         // User 3 is the one user who is not an administrator, so the administrator check lets the
         // delete go on to the lock.
         Data().qryUser.Last();  // user 3
         Click(w, "btnDelete");
       },
       {"?Connected fail, do you want to continue?"}, {"success"},
       [](QWidget&, test::LockedProgram& p) {
         // The lock going off leaves user 3 in the table.
         EXPECT_EQ(Count(p, "select count(*) from ORVO_USERINFO where userName=3"), 1);
       }},
      {"period download after two ids", {"--users", "5"}, 3, Open<TfrmPeriodQuery>,
       [](QWidget& w) {
         w.findChild<QSpinBox*>("eMinNo")->setValue(1);
         w.findChild<QSpinBox*>("eMaxNo")->setValue(5);
         Click(w, "btnQuery");
       },
       {"Success"}, {"Success"},
       [](QWidget&, test::LockedProgram& p) {
         // With ids 1 to 5 and three frames answered, the two ids already read are kept, and the
         // message is Success both times.
         EXPECT_EQ(Count(p, "select count(*) from ORVO_PERIOD"), 2);  // what was read stays
       }},
      {"batch write after the first user", {}, 2,
       [] {
         // Periods for users 1 and 3. With two frames answered, user 1 is written and user 3
         // fails, which gives the "not written" message.
         Data().ExecuteSQL("insert into ORVO_PERIOD(userId,period1,period2,period3) values "
                           "(1,'00:00:00~00:00:00','00:00:00~00:00:00','00:00:00~00:00:00'),"
                           "(3,'00:00:00~00:00:00','00:00:00~00:00:00','00:00:00~00:00:00')");
         auto w = Open<TfrmPeriodSetting>();
         auto* grid = w->findChild<QTableView*>("DBGrid1");
         for (int row : {0, 1}) {
           // Each row is made current before btnSelect marks it.
           grid->setCurrentIndex(grid->model()->index(row, 0));
           Click(*w, "btnSelect");
         }
         return w;
       },
       [](QWidget& w) { Click(w, "btnSetting"); },
       {"not written:\n3: Connected fail"}, {"success"},
       [](QWidget& w, test::LockedProgram&) {
         EXPECT_TRUE(w.isVisible());  // the dialog stays open
         // Written is true because user 1 went through before the lock went off.
         EXPECT_TRUE(static_cast<TfrmPeriodSetting&>(w).Written);
       }},
      {"lock-wide write after the wake-up", {}, 1, Open<TfrmPeriodSetting3>,
       [](QWidget& w) { Click(w, "btnSetting"); }, {"Timeout"}, {"Success"}},
      {"lock-wide read after the wake-up", {}, 1, Open<TfrmPeriodSetting3>,
       [](QWidget& w) { Click(w, "btnGetPeriod"); }, {"fail"}, {"success"}},
      {"clock read after the wake-up", {}, 1, Open<TfrmSystemSetting>,
       [](QWidget& w) { Click(w, "btnReadTime"); }, {"fail"}, {"success"}},
      {"clock setting after the wake-up", {}, 1, Open<TfrmSystemSetting>,
       [](QWidget& w) { Click(w, "btnSetTime"); }, {"fail"}, {"success"}},
  };
}

TEST(LockOffTest, EveryOperationEndsWithItsMessageAndWorksOnceTheLockIsBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // A fresh state directory per case, so that one case's lock state does not carry over into the
    // next.
    test::TempDir stateDir;
    stateDir.WriteFile("lock.state", kLockState);
    stateDir.WriteFile("lock.state.records", "orvo-locksim-records 1\ncount 0\nend\n");
    std::vector<std::string> lock = c.lock;
    if (lock.empty()) lock = {"--state", (stateDir / "lock.state").string()};
    lock.insert(lock.end(), {"--off-after", std::to_string(c.answered)});

    test::LockedProgram program(lock);
    program.folder.WriteFile("QXData.ini", kWaits);
    std::unique_ptr<QWidget> w = c.open();
    {
      test::NoticeLog notices(c.answerYes);
      c.start(*w);
      EXPECT_EQ(notices.Messages(), c.whenOff);
    }
    if (c.checkAfterOff) c.checkAfterOff(*w, program);
    // The program is usable: nothing holds the link, no wait cursor.
    EXPECT_FALSE(LockGate().Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The same window is used again, which checks that its controls came back after the failed
    // run.
    program.sim.SwitchOn();
    test::NoticeLog notices(c.answerYes);
    c.start(*w);
    EXPECT_EQ(notices.Messages(), c.whenOn);
  }
}

}  // namespace
}  // namespace orvo
