// The period windows against the simulated lock (and, for answers it does
// not give, the scripted lock): the range download with its outcomes, its
// progress and its Stop; marking users; the batch write, which is a success
// only when every marked user was written; the range check; the lock-wide
// write and read; and the main window's two Period commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>

#include "app/main/UniMain.h"
#include "app/store/LockTypes.h"
#include "app/ui/LockRunner.h"
#include "app/windows/UniPeriodQuery.h"
#include "app/windows/UniPeriodSetting.h"
#include "app/windows/UniPeriodSetting2.h"
#include "app/windows/UniPeriodSetting3.h"
#include "devlink/QXData.h"
#include "tests/support/LinkStateLog.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/ScriptedLock.h"

namespace orvo {
namespace {

// The simulated lock's users 61 to 80 and a few far ones; periods for 63
// and the whole lock.
std::string LockState() {
  std::string s = "orvo-locksim-state 1\n";
  // Each of the ids 61 to 80 inclusive gets a user line, so the window's default range of 61 to 80
  // comes back with 20 rows found.
  for (int id = 61; id <= 80; ++id) s += "user " + std::to_string(id) + " 0 1 1234" + std::to_string(id) + " -\n";
  // Id 100 is the only user between 95 and 105, and 65535 is the largest 16-bit id, so the range
  // ending at 65535 finds exactly one user.
  s += "user 100 0 1 123456 -\nuser 65535 0 1 123456 -\n";
  // Period 0 is the lock-wide set, which the lock-wide window reads back as 08:00:00~12:00:00,
  // 13:30:00~18:00:00 and a zero third period.
  s += "period 0 08:00:00-12:00:00 13:30:00-18:00:00 00:00:00-00:00:00\n";
  // Only user 63 has periods of its own, and the query grid shows every other user with three
  // 00:00:00~00:00:00 periods.
  s += "period 63 07:30:00-12:00:00 13:00:00-17:00:00 20:00:00-22:00:00\n";
  return s + "end\n";
}

// Short waits: the simulated lock answers at once, except that it stores
// each change on disk (fsync) before it answers a setting.
constexpr const char* kFastWaits = "[info]\ns_wokeUp=20\ns_readPeriod=30\ns_setPeriod=300\n";

// When no child of that name and type exists, this records a non-fatal failure naming the control
// and returns nullptr; the default type lets Find(w, name) look up a button.
template <class Control = QPushButton>
Control* Find(QWidget& w, const char* name) {
  auto* c = w.findChild<Control*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// QAbstractButton::click emits its signals at once, so the window's handler has run by the time
// Click returns.
void Click(QWidget& w, const char* name) { Find(w, name)->click(); }

// k runs from 1 to 3 and picks the pickers named dtpPeriodStart<k> and dtpPeriodEnd<k>.
void SetPickers(QWidget& w, int k, QTime start, QTime end) {
  Find<QTimeEdit>(w, qPrintable(QString("dtpPeriodStart%1").arg(k)))->setTime(start);
  Find<QTimeEdit>(w, qPrintable(QString("dtpPeriodEnd%1").arg(k)))->setTime(end);
}

// The six pickers as "hh:mm:ss~hh:mm:ss" per period.
QStringList Pickers(QWidget& w) {
  QStringList out;
  // For example, period 2 set to 14:00 and 17:30 gives the entry 14:00:00~17:30:00.
  for (int k = 1; k <= 3; ++k)
    out << Find<QTimeEdit>(w, qPrintable(QString("dtpPeriodStart%1").arg(k)))->time().toString("HH:mm:ss") + "~" +
               Find<QTimeEdit>(w, qPrintable(QString("dtpPeriodEnd%1").arg(k)))->time().toString("HH:mm:ss");
  return out;
}

// A grid's column of user ids, as shown.
QStringList GridIds(QWidget& w, const char* grid) {
  // Column 0 holds the user id, and each entry is the model's display value, so ids are compared
  // as text.
  QAbstractItemModel* m = Find<QTableView>(w, grid)->model();
  QStringList ids;
  for (int r = 0; r < m->rowCount(); ++r) ids << m->index(r, 0).data().toString();
  return ids;
}

// Each test gets a fresh state folder, a simulated lock fed from it and a program folder with
// short waits; linkStates collects every link outcome the windows report.
class PeriodWindowsTest : public ::testing::Test {
 protected:
  // The state files are written before LockedProgram is built because it is given the path of
  // lock.state; orvoIni is passed on unchanged, and the 3486 fixture uses it to pick the lock
  // type.
  explicit PeriodWindowsTest(const std::string& orvoIni = "") {
    stateDir.WriteFile("lock.state", LockState());
    // An empty record list, whose count line holds zero.
    stateDir.WriteFile("lock.state.records", "orvo-locksim-records 1\ncount 0\nend\n");
    program = std::make_unique<test::LockedProgram>(
        std::vector<std::string>{"--state", (stateDir / "lock.state").string()}, orvoIni);
    // The waits go into the program folder's QXData.ini, so the windows do not sit through long
    // waits against a lock that answers at once.
    program->folder.WriteFile("QXData.ini", kFastWaits);
    // Only users 61 and 63 get names and sexes, so only their rows in the query grid show those
    // columns filled.
    Exec("insert into ORVO_USERINFO(userId,userName,realName,userSex) values(1,61,'Wang Li','female')");
    Exec("insert into ORVO_USERINFO(userId,userName,realName,userSex) values(2,63,'Zhao Gang','male')");
  }

  // ASSERT_TRUE inside a void helper returns only from Exec, so the test body goes on after a
  // failed statement.
  void Exec(const std::string& sql) { ASSERT_TRUE(program->data->ExecuteSQL(sql)); }

  std::unique_ptr<TfrmPeriodQuery> OpenQuery() {
    // The window is shown because later checks use isVisible and focusWidget, which depend on it
    // being on screen.
    auto w = std::make_unique<TfrmPeriodQuery>();
    w->show();
    return w;
  }

  // A download of from..to in the query window; the notices it showed.
  QStringList Download(TfrmPeriodQuery& w, int from, int to) {
    // Both spin boxes are set before the click, since the download takes its range from them.
    Find<QSpinBox>(w, "eMinNo")->setValue(from);
    Find<QSpinBox>(w, "eMaxNo")->setValue(to);
    // The log is made before the click so it catches every notice the download shows, and it is
    // read right after Click returns.
    test::NoticeLog notices;
    Click(w, "btnQuery");
    return notices.Messages();
  }

  // The periods the simulated lock holds for an id, "" when it refuses.
  static QString LockPeriods(std::uint16_t id) {
    // Opens a separate link with the same arguments the windows use (port 1, 19200, 1), reads the
    // 18 bytes of the three periods and closes the link whatever the read returned.
    EXPECT_NE(QX_OpenConnection(1, 19200, 1), 0);
    std::uint8_t set[18] = {};
    const std::uint8_t status = QX_ReadPeriod(1, &id, set);
    QX_CloseConnection();
    // A non-zero status, as for an id the lock does not hold, gives the empty string.
    if (status != 0) return {};
    QString text;
    // Bytes go hour, minute, second per time: index 0 gets no separator, 3, 9 and 15 get '~', 6
    // and 12 get a space, and the rest get ':'. So {8,0,0,12,0,0,...} gives 08:00:00~12:00:00.
    for (int i = 0; i < 18; ++i) text += QString("%1%2").arg(i ? (i % 6 == 0 ? " " : i % 3 == 0 ? "~" : ":") : "")
                                             .arg(set[i], 2, 10, QChar('0'));
    return text;
  }

  // Declared before program, so the state folder is made first and removed only after the program
  // is gone; members are destroyed in reverse order.
  test::TempDir stateDir;
  std::unique_ptr<test::LockedProgram> program;
  // Each entry is one link state the windows reported, true when the link was made.
  std::vector<bool> linkStates;
  // Built after linkStates, which it writes into.
  test::LinkStateLog linkLog{linkStates};  // in place of the main window
};

// The Setting button stays off until a download fills the list. Grid row 2 is user 63, the third
// id of the range, and the whole download logs one connected link.
TEST_F(PeriodWindowsTest, QueryListsTheRangeWithNamesAndOffersSignalSetting) {
  auto w = OpenQuery();
  EXPECT_EQ(Find<QSpinBox>(*w, "eMinNo")->value(), 61);
  EXPECT_EQ(Find<QSpinBox>(*w, "eMaxNo")->value(), 80);
  EXPECT_FALSE(Find(*w, "btnSetting")->isEnabled());

  EXPECT_EQ(Download(*w, 61, 80), QStringList{"Success"});
  QAbstractItemModel* grid = Find<QTableView>(*w, "dbgPeriod")->model();
  ASSERT_EQ(grid->rowCount(), 20);
  QStringList row61, row63;
  for (int c = 0; c < grid->columnCount(); ++c) {
    row61 << grid->index(0, c).data().toString();
    row63 << grid->index(2, c).data().toString();
  }
  EXPECT_EQ(row61, (QStringList{"61", "Wang Li", "female", "00:00:00~00:00:00", "00:00:00~00:00:00",
                                "00:00:00~00:00:00"}));
  EXPECT_EQ(row63, (QStringList{"63", "Zhao Gang", "male", "07:30:00~12:00:00", "13:00:00~17:00:00",
                                "20:00:00~22:00:00"}));
  EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), "name");
  EXPECT_TRUE(Find(*w, "btnSetting")->isEnabled());
  EXPECT_TRUE(Find(*w, "btnQuery")->isEnabled());
  EXPECT_FALSE(Find(*w, "btnStop")->isEnabled());
  EXPECT_EQ(Find<QLabel>(*w, "lblProgress")->text(), "ids read: 20 / 20; found: 20");
  EXPECT_EQ(linkStates, std::vector<bool>{true});
}

TEST_F(PeriodWindowsTest, EachDownloadEndsWithItsOutcome) {
  struct Case {
    const char* what;
    int from, to;
    bool lockOn;
    QStringList notices;
    QStringList ids;
    bool connected;
  };
  // 200 to 210 holds no user; 95 to 105 holds only id 100 among refused ids; a lock that is off
  // gives no rows and one false link state.
  const Case cases[] = {
      {"ids all unused", 200, 210, true, {"Id is not be used"}, {}, true},
      {"one known id among refused ones", 95, 105, true, {"Success"}, {"100"}, true},
      {"a range ending at the last id", 65530, 65535, true, {"Success"}, {"65535"}, true},
      {"the lock switched off", 61, 80, false, {"Connected fail"}, {}, false},
  };
  auto w = OpenQuery();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Download(*w, 61, 62), QStringList{"Success"});  // rows the next download must empty
    // Cleared after the filling download, so only the case's own link is compared.
    linkStates.clear();
    if (!c.lockOn) program->sim.SwitchOff();
    EXPECT_EQ(Download(*w, c.from, c.to), c.notices);
    // Switched back on before the checks, so the next case's filling download can reach the lock.
    program->sim.SwitchOn();
    EXPECT_EQ(GridIds(*w, "dbgPeriod"), c.ids);
    // Setting is on exactly when the grid holds rows.
    EXPECT_EQ(Find(*w, "btnSetting")->isEnabled(), !c.ids.isEmpty());
    EXPECT_TRUE(Find(*w, "btnQuery")->isEnabled());
    EXPECT_TRUE(Find(*w, "btnAll")->isEnabled());
    EXPECT_EQ(linkStates, std::vector<bool>{c.connected});
  }
}

// The lock is off, so a download, had one run, would have emptied the grid and logged a false link
// state.
TEST_F(PeriodWindowsTest, AnInvertedRangeIsRefusedWithoutContactingTheLock) {
  auto w = OpenQuery();
  ASSERT_EQ(Download(*w, 61, 63), QStringList{"Success"});
  linkStates.clear();
  program->sim.SwitchOff();  // a download would empty the list
  EXPECT_EQ(Download(*w, 80, 61), QStringList{"range error"});
  // The refusal puts the focus on the lower bound.
  EXPECT_EQ(w->focusWidget(), Find<QSpinBox>(*w, "eMinNo"));
  EXPECT_EQ(GridIds(*w, "dbgPeriod"), (QStringList{"61", "62", "63"}));
  for (const char* b : {"btnQuery", "btnAll", "btnSetting"}) EXPECT_TRUE(Find(*w, b)->isEnabled()) << b;
  EXPECT_TRUE(linkStates.empty());
}

class PeriodWindows3486Test : public PeriodWindowsTest {
 protected:
  // The ini's [Sys] lock=3486 picks the lock type, and the query window then opens on ids 41 to
  // 60.
  PeriodWindows3486Test() : PeriodWindowsTest("[Sys]\nlock=3486\n") {}
};

TEST_F(PeriodWindows3486Test, TheQueryWindowOpensWithIds41To60) {
  // LockType is a global the program sets from the ini.
  ASSERT_EQ(LockType, kLockType3486);
  auto w = OpenQuery();
  EXPECT_EQ(Find<QSpinBox>(*w, "eMinNo")->value(), 41);
  EXPECT_EQ(Find<QSpinBox>(*w, "eMaxNo")->value(), 60);
}

// A QTimer can fire during the download only while the download lets events run. The timer waits
// for an active run with at least 100 ids read, checks the controls and presses Stop.
TEST_F(PeriodWindowsTest, ALongRangeShowsItsProgressAndStopsKeepingWhatItRead) {
  auto w = OpenQuery();
  QProgressBar* bar = Find<QProgressBar>(*w, "pbQuery");
  bool lockControlsWereOff = true;
  bool progressShown = false;
  QTimer stopper;
  stopper.setInterval(2);
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    // With 100 ids read, users 61 to 80 and 100 are already in the grid.
    if (!AnyLockRunActive() || bar->value() < 100) return;
    // The bar's maximum is the size of the range, 5000 for ids 1 to 5000.
    progressShown = bar->isVisible() && bar->maximum() == 5000 &&
                    Find<QLabel>(*w, "lblProgress")->text().startsWith("ids read: ");
    // Every lock control and the lower bound must be off while the run is active.
    for (const char* b : {"btnQuery", "btnAll", "btnSetting"}) lockControlsWereOff &= !Find(*w, b)->isEnabled();
    lockControlsWereOff &= !Find<QSpinBox>(*w, "eMinNo")->isEnabled();
    Click(*w, "btnStop");
    // Stopped so that the checks and the Stop click happen once.
    stopper.stop();
  });
  stopper.start();
  // A stopped download still ends with Success and keeps the 20 + 1 = 21 rows read so far.
  EXPECT_EQ(Download(*w, 1, 5000), QStringList{"Success"});
  EXPECT_TRUE(progressShown);
  EXPECT_TRUE(lockControlsWereOff);
  // Ids 61 to 80 and 100 came before the stop; 65535 did not.
  EXPECT_EQ(GridIds(*w, "dbgPeriod").size(), 21);
  const QString progress = Find<QLabel>(*w, "lblProgress")->text();
  EXPECT_TRUE(progress.startsWith("stopped; ids read: ")) << progress.toStdString();
  EXPECT_FALSE(progress.contains("5000 / 5000"));
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(Find(*w, "btnQuery")->isEnabled());
  EXPECT_TRUE(Find(*w, "btnSetting")->isEnabled());
  EXPECT_FALSE(Find(*w, "btnStop")->isEnabled());
  // No wait cursor is left behind after the stop.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PeriodWindowsTest, ClosingTheWindowDuringADownloadStopsItAndClosesAfter) {
  // Qt owns the window: WA_DeleteOnClose makes close() schedule its deletion, and the QPointer
  // turns null once that deletion happens.
  auto* w = new TfrmPeriodQuery;
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  QPointer<TfrmPeriodQuery> alive = w;
  QTimer closer;
  closer.setInterval(2);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // The timer closes the window once 50 ids are read, which is before id 61, so the download
    // finds no user and reports the unused id.
    if (!alive || !AnyLockRunActive() || Find<QProgressBar>(*alive, "pbQuery")->value() < 50) return;
    alive->close();
    closer.stop();
  });
  closer.start();
  // Ids 1 to 50 or so hold no user.
  EXPECT_EQ(Download(*w, 1, 65535), QStringList{"Id is not be used"});
  // The deferred delete scheduled by the close is carried out here, and only then is the window
  // gone.
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);
}

// The marking dialog lists the rows the query window downloaded in DBGrid1 and the marked users in
// dbgPeriod.
TEST_F(PeriodWindowsTest, MarkingMovesUsersBetweenTheLists) {
  auto query = OpenQuery();
  ASSERT_EQ(Download(*query, 61, 64), QStringList{"Success"});
  TfrmPeriodSetting d;
  d.show();
  EXPECT_EQ(GridIds(d, "DBGrid1"), (QStringList{"61", "62", "63", "64"}));
  EXPECT_TRUE(GridIds(d, "dbgPeriod").isEmpty());
  // With nothing marked, unmarking and writing are off.
  for (const char* b : {"btnUnSelect", "btnUnSelectAll", "btnSetting"}) EXPECT_FALSE(Find(d, b)->isEnabled()) << b;

  auto mark = [&](int row) {
    Find<QTableView>(d, "DBGrid1")->selectRow(row);
    Click(d, "btnSelect");
  };
  mark(2);
  // Marking an already marked user adds no second row.
  mark(2);  // a user marked already
  EXPECT_EQ(GridIds(d, "dbgPeriod"), QStringList{"63"});
  mark(0);
  mark(3);
  // The marked list is ordered by id, not by marking order: rows 2, 0 and 3 give 61, 63, 64.
  EXPECT_EQ(GridIds(d, "dbgPeriod"), (QStringList{"61", "63", "64"}));
  for (const char* b : {"btnUnSelect", "btnUnSelectAll", "btnSetting"}) EXPECT_TRUE(Find(d, b)->isEnabled()) << b;

  // Row 1 of the marked list is user 63.
  Find<QTableView>(d, "dbgPeriod")->selectRow(1);
  Click(d, "btnUnSelect");
  EXPECT_EQ(GridIds(d, "dbgPeriod"), (QStringList{"61", "64"}));
  Click(d, "btnUnSelectAll");
  EXPECT_TRUE(GridIds(d, "dbgPeriod").isEmpty());
  EXPECT_FALSE(Find(d, "btnSetting")->isEnabled());
  // Unmarking leaves the download list as it was.
  EXPECT_EQ(GridIds(d, "DBGrid1").size(), 4);

  // A new showing starts without marks.
  mark(1);
  // Though d still has user 62 marked, a new dialog opens with an empty marked list.
  TfrmPeriodSetting again;
  again.show();
  EXPECT_TRUE(GridIds(again, "dbgPeriod").isEmpty());
}

TEST_F(PeriodWindowsTest, ABatchWriteReachingEveryMarkedUserIsASuccessAndCloses) {
  auto query = OpenQuery();
  ASSERT_EQ(Download(*query, 61, 80), QStringList{"Success"});
  linkStates.clear();
  {
    test::NoticeLog notices;
    bool written = false;
    // The dialog is modal, so this answer runs inside the click on the query's btnSetting below
    // and does all its work there.
    test::ModalAnswer answer([&](QWidget* d) {
      for (const int row : {1, 3}) {  // users 62 and 64
        Find<QTableView>(*d, "DBGrid1")->selectRow(row);
        Click(*d, "btnSelect");
      }
      SetPickers(*d, 1, QTime(8, 0), QTime(12, 0));
      SetPickers(*d, 2, QTime(13, 30, 15), QTime(18, 0));
      // 22:00 to 00:30 runs past midnight and is accepted because its end lies in hour 00.
      SetPickers(*d, 3, QTime(22, 0), QTime(0, 30));
      Click(*d, "btnSetting");
      // Read while the dialog still exists.
      written = static_cast<TfrmPeriodSetting*>(d)->Written;
      // A write that reaches every marked user hides the dialog.
      EXPECT_FALSE(d->isVisible());
    });
    Click(*query, "btnSetting");
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(written);
    // The write's notice is followed by a request to refresh the query list.
    EXPECT_EQ(notices.Messages(), (QStringList{"success", "refresh the Periods"}));
  }
  EXPECT_EQ(query->focusWidget(), Find(*query, "btnQuery"));
  // The batch logs one link state, though each user gets a link of its own.
  EXPECT_EQ(linkStates, std::vector<bool>{true});
  const QString expected = "08:00:00~12:00:00 13:30:15~18:00:00 22:00:00~00:30:00";
  EXPECT_EQ(LockPeriods(62), expected);
  EXPECT_EQ(LockPeriods(64), expected);
  // User 63 was not marked and keeps its own periods.
  EXPECT_EQ(LockPeriods(63), "07:30:00~12:00:00 13:00:00~17:00:00 20:00:00~22:00:00");
  // The list shows what the lock held at the download until it is read again.
  EXPECT_EQ(Find<QTableView>(*query, "dbgPeriod")->model()->index(1, 3).data().toString(), "00:00:00~00:00:00");
  EXPECT_EQ(Download(*query, 62, 62), QStringList{"Success"});
  // Row 1, user 62, showed its first period as downloaded until now; after a new download of 62
  // alone, row 0's column 4 shows the second period just written.
  EXPECT_EQ(Find<QTableView>(*query, "dbgPeriod")->model()->index(0, 4).data().toString(), "13:30:15~18:00:00");
}

// The dialog shows the rows as the download left them; user 99 is not (or
// no longer) in the lock.
TEST_F(PeriodWindowsTest, ABatchWriteThatMissesAUserNamesItAndStaysOpen) {
  // The marking dialog reads ORVO_PERIOD, so these rows are listed without a download; users 98
  // and 99 are not in the lock state.
  Exec("insert into ORVO_PERIOD(userId,period1,period2,period3) values(99,'','','')");
  Exec("insert into ORVO_PERIOD(userId,period1,period2,period3) values(62,'','','')");
  Exec("insert into ORVO_PERIOD(userId,period1,period2,period3) values(98,'','','')");
  TfrmPeriodSetting d;
  d.show();
  for (const int row : {0, 1, 2}) {
    Find<QTableView>(d, "DBGrid1")->selectRow(row);
    Click(d, "btnSelect");
  }
  SetPickers(d, 1, QTime(9, 0), QTime(10, 0));
  test::NoticeLog notices;
  Click(d, "btnSetting");
  // Users refused for the same reason share one line, with their ids in order.
  EXPECT_EQ(notices.Messages(), QStringList{"not written:\n98, 99: Id is not be used"});
  // Written is true because user 62 was written, even though the notice names the misses.
  EXPECT_TRUE(d.Written);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(GridIds(d, "dbgPeriod"), (QStringList{"62", "98", "99"}));  // the marks stay
  // Only period 1 was set, so periods 2 and 3 went out as zeros.
  EXPECT_EQ(LockPeriods(62), "09:00:00~10:00:00 00:00:00~00:00:00 00:00:00~00:00:00");
  EXPECT_EQ(linkStates, std::vector<bool>{true});
}

// The scripted lock answers each open and each write in turn from these deques. The marked order
// is 9, 61, 62, so the first answer belongs to user 9.
TEST_F(PeriodWindowsTest, BatchWriteFailuresAreNamedByReason) {
  struct Case {
    const char* what;
    std::deque<bool> opens;
    std::deque<DeviceStatus> sets;
    QStringList notices;
    bool written;
    std::vector<bool> linkStates;
  };
  // If all three opens fail, one notice is shown and Written stays false. If only the second open,
  // user 61's, fails, 9 and 62 are written. Write answers of timeout, success and invalid period
  // write only 61.
  const Case cases[] = {
      {"the lock off for everyone", {false, false, false}, {}, {"connected fail"}, false, {false}},
      {"the lock off for one", {true, false, true}, {}, {"not written:\n61: Connected fail"}, true, {true}},
      {"each its own reason",
       {true, true, true},
       {kStatusTimeout, kStatusSuccess, kStatusInvalidPeriod},
       {"not written:\n9: Timeout\n62: Period time invalidset"},
       true,
       {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied first, so each case lists the same three users.
    Exec("delete from ORVO_PERIOD");
    for (const int id : {61, 62, 9}) Exec("insert into ORVO_PERIOD(userId) values(" + std::to_string(id) + ")");
    // While the gate lives, the dialog's exchanges are recorded in the scripted lock it holds.
    test::ScriptedLockInGate gate;
    test::ScriptedLock& lock = gate.Lock();
    lock.openAnswers = c.opens;
    lock.setPeriodAnswers = c.sets;
    linkStates.clear();
    TfrmPeriodSetting d;
    d.show();
    for (const int row : {0, 1, 2}) {
      Find<QTableView>(d, "DBGrid1")->selectRow(row);
      Click(d, "btnSelect");
    }
    test::NoticeLog notices;
    Click(d, "btnSetting");
    EXPECT_EQ(notices.Messages(), c.notices);
    // Every marked user was tried, each over a link of its own.
    EXPECT_EQ(std::count(lock.log.begin(), lock.log.end(), "open 1 19200 1"), 3);
    EXPECT_EQ(d.Written, c.written);
    EXPECT_TRUE(d.isVisible());
    // One link state per batch, false only when no user's link opened.
    EXPECT_EQ(linkStates, c.linkStates);
  }
}

// The check in TfrmPeriodSetting2 runs before any link, so a refused pair leaves the scripted
// lock's log empty.
TEST_F(PeriodWindowsTest, TheRangeCheckRefusesPeriodsOutOfOrderBeforeAnythingIsSent) {
  struct Pair {
    QTime start, end;
  };
  struct Case {
    const char* what;
    Pair periods[3];
    int refused;  // the period whose start picker gets the focus; 0 when accepted
  };
  const QTime zero(0, 0);
  // A zero time at either end, or an end in hour 00, passes even when the end is not after the
  // start. Otherwise the end must be later, so 10:00 to 10:00 and 12:00 to 09:00 are refused.
  const Case cases[] = {
      {"midnight at either end", {{zero, QTime(5, 0)}, {QTime(13, 0), zero}, {zero, zero}}, 0},
      {"an end in hour 00", {{QTime(22, 0), QTime(0, 30)}, {QTime(8, 0), QTime(8, 0, 1)}, {zero, zero}}, 0},
      {"equal times", {{QTime(8, 0), QTime(9, 0)}, {QTime(10, 0), QTime(10, 0)}, {zero, zero}}, 2},
      {"the end before the start", {{zero, zero}, {zero, zero}, {QTime(12, 0), QTime(9, 0)}}, 3},
      {"the first refused pair counts",
       {{QTime(12, 0), QTime(9, 0)}, {QTime(10, 0), QTime(10, 0)}, {zero, zero}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedLockInGate gate;
    TfrmPeriodSetting2 d;
    d.show();
    for (int k = 0; k < 3; ++k) SetPickers(d, k + 1, c.periods[k].start, c.periods[k].end);
    test::NoticeLog notices;
    Click(d, "btnSetting");
    if (c.refused == 0) {
      EXPECT_EQ(notices.Messages(), QStringList{"Success"});
      // An accepted set is one write between one open and one close.
      EXPECT_EQ(gate.Lock().log, (std::vector<std::string>{"open 1 19200 1", "set periods 1 of 0", "close"}));
      EXPECT_TRUE(d.Written);
      EXPECT_FALSE(d.isVisible());
    } else {
      EXPECT_EQ(notices.Messages(), QStringList{"range error"});
      // The refused period's start picker takes the focus, e.g. period 3 for 12:00 to 09:00.
      EXPECT_EQ(d.focusWidget(), Find<QTimeEdit>(d, qPrintable(QString("dtpPeriodStart%1").arg(c.refused))));
      EXPECT_TRUE(gate.Lock().log.empty());
      EXPECT_FALSE(d.Written);
      EXPECT_TRUE(d.isVisible());
    }
  }
}

// btnAll works without a downloaded list. Its dialog hides the read button, and pickers left
// untouched go out as zeros, so period 2 is written as 00:00:00~00:00:00.
TEST_F(PeriodWindowsTest, SettingAllWritesTheLockWidePeriodsAndAsksForARefresh) {
  auto query = OpenQuery();
  EXPECT_FALSE(Find(*query, "btnSetting")->isEnabled());  // Setting All needs no list
  test::NoticeLog notices;
  test::ModalAnswer answer([&](QWidget* d) {
    EXPECT_FALSE(Find(*d, "btnGetPeriod")->isVisible());
    SetPickers(*d, 1, QTime(6, 0), QTime(11, 0));
    SetPickers(*d, 3, QTime(19, 0), QTime(23, 59, 59));
    Click(*d, "btnSetting");
  });
  Click(*query, "btnAll");
  EXPECT_EQ(notices.Messages(), (QStringList{"Success", "refresh the Periods"}));
  // Id 0 holds the lock-wide periods.
  EXPECT_EQ(LockPeriods(0), "06:00:00~11:00:00 00:00:00~00:00:00 19:00:00~23:59:59");
  EXPECT_EQ(linkStates, std::vector<bool>{true});

  // The lock off: the dialog stays open and nothing asks for a refresh.
  notices.Clear();
  linkStates.clear();
  program->sim.SwitchOff();
  test::ModalAnswer again([&](QWidget* d) {
    Click(*d, "btnSetting");
    EXPECT_TRUE(d->isVisible());
    // Written stays false, so the query window asks for no refresh.
    EXPECT_FALSE(static_cast<TfrmPeriodSetting2*>(d)->Written);
  });
  Click(*query, "btnAll");
  EXPECT_EQ(notices.Messages(), QStringList{"connected fail"});
  EXPECT_EQ(linkStates, std::vector<bool>{false});
}

// Each command uses its own link. Reading again after the pickers are zeroed shows the values come
// back from the lock.
TEST_F(PeriodWindowsTest, TheLockWideWindowWritesAndReadsBack) {
  TfrmPeriodSetting3 w;
  w.show();
  test::NoticeLog notices;
  EXPECT_TRUE(Find(w, "btnGetPeriod")->isVisible());
  Click(w, "btnGetPeriod");
  EXPECT_EQ(Pickers(w), (QStringList{"08:00:00~12:00:00", "13:30:00~18:00:00", "00:00:00~00:00:00"}));

  SetPickers(w, 2, QTime(14, 0), QTime(17, 30));
  Click(w, "btnSetting");
  // Zeroed so the next read must refill them.
  SetPickers(w, 2, QTime(0, 0), QTime(0, 0));
  Click(w, "btnGetPeriod");
  EXPECT_EQ(Pickers(w), (QStringList{"08:00:00~12:00:00", "14:00:00~17:30:00", "00:00:00~00:00:00"}));
  // Read, write and read report in that order; only the write's notice has a capital S.
  EXPECT_EQ(notices.Messages(), (QStringList{"success", "Success", "success"}));

  notices.Clear();
  program->sim.SwitchOff();
  Click(w, "btnSetting");
  Click(w, "btnGetPeriod");
  EXPECT_EQ(notices.Messages(), (QStringList{"connected fail", "connected fail"}));
  // Failing commands leave no override cursor set.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PeriodWindowsTest, GetPeriodTriesTwiceAndKeepsThePickersWhenTheLockSendsNoTime) {
  // Eighteen bytes: hour, minute and second of the start and then the end, for each of the three
  // periods.
  TPeriodSet workday{8, 30, 0, 12, 0, 0, 13, 0, 0, 17, 45, 0, 0, 0, 0, 0, 0, 0};
  TPeriodSet noTime = workday;
  // Index 9 is period 2's end hour, so that end reads 24:45:00.
  noTime[9] = 24;  // an end hour 24
  struct Case {
    const char* what;
    std::deque<DeviceStatus> reads;
    TPeriodSet held;
    QStringList notices;
    QString period2;
  };
  // A refused read is tried once more. One timeout followed by the default answer refills period
  // 2. Two refusals say fail and keep the pickers. An hour of 24 is reported by the general error
  // window after one read, and the pickers are kept.
  const Case cases[] = {
      {"refused once", {kStatusTimeout}, workday, {"success"}, "13:00:00~17:45:00"},
      {"refused twice", {kStatusTimeout, kStatusIdNotUsed}, workday, {"fail"}, "01:00:00~02:00:00"},
      {"a time that is none", {}, noTime, {}, "01:00:00~02:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedLockInGate gate;
    // Index 0 is the lock-wide set that btnGetPeriod reads.
    gate.Lock().periods[0] = c.held;
    gate.Lock().readPeriodAnswers = c.reads;
    TfrmPeriodSetting3 w;
    w.show();
    // Period 2 starts at 01:00~02:00, so a kept picker can be told from a refilled one.
    SetPickers(w, 2, QTime(1, 0), QTime(2, 0));
    test::NoticeLog notices;
    Click(w, "btnGetPeriod");
    if (c.notices.isEmpty()) {
      // The general error window names the time.
      ASSERT_EQ(notices.Messages().size(), 1);
      EXPECT_TRUE(notices.Messages()[0].contains("24:45:00")) << notices.Messages()[0].toStdString();
    } else {
      EXPECT_EQ(notices.Messages(), c.notices);
    }
    EXPECT_EQ(Pickers(w)[1], c.period2);
    // An empty reads deque lets the first read succeed, so no retry is made.
    EXPECT_EQ(gate.Lock().periodReads.size(), c.reads.empty() ? 1u : 2u);
    // Every path closes the link last.
    EXPECT_EQ(gate.Lock().log.back(), "close");
  }
}

// The Period command opens the query window maximized in the MDI area, and its link state reaches
// status panel 0. After a switch to lock type 3407, Period2 opens the lock-wide window.
TEST_F(PeriodWindowsTest, TheMainWindowOpensEachPeriodWindowAsAChild) {
  TfrmMain main;
  {
    test::NoticeLog notices;
    main.show();
    EXPECT_TRUE(notices.Messages().isEmpty());
  }
  QMdiArea* area = main.MdiArea();
  main.findChild<QAction*>("btnPeriod")->trigger();
  QMdiSubWindow* sub = area->currentSubWindow();
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->widget()->objectName(), "frmPeriodQuery");
  EXPECT_TRUE(sub->isMaximized());
  // It reports the link state in the main window's status bar.
  program->sim.SwitchOff();
  auto* query = static_cast<TfrmPeriodQuery*>(sub->widget());
  EXPECT_EQ(Download(*query, 61, 61), QStringList{"Connected fail"});
  EXPECT_TRUE(main.PanelText(0).endsWith("un-connected"));
  program->sim.SwitchOn();

  main.ApplyLockType(3407);
  main.findChild<QAction*>("btnPeriod2")->trigger();
  sub = area->currentSubWindow();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->widget()->objectName(), "frmPeriodSetting3");
  EXPECT_TRUE(sub->isMaximized());
}

// The batch is one lock operation: it holds the program folder from its
// first user's write to its last, and a batch that another program on the
// folder would run beside is refused before anything is sent.
TEST_F(PeriodWindowsTest, ABatchHoldsTheFolderFromItsFirstWriteToItsLast) {
  // Two users to write, so the hook below runs twice.
  for (const int id : {61, 62}) Exec("insert into ORVO_PERIOD(userId) values(" + std::to_string(id) + ")");
  test::ScriptedLockInGate gate;
  test::ScriptedLock& lock = gate.Lock();
  int heldBetween = 0;
  // Runs after each user's write: taking the folder as another process throws while the batch
  // holds it, and each throw counts one hold.
  lock.afterPeriodWrite = [&] {
    try {
      test::OtherProcessHold other;
    } catch (const std::runtime_error&) {
      ++heldBetween;
    }
  };
  TfrmPeriodSetting d;
  d.show();
  for (const int row : {0, 1}) {
    Find<QTableView>(d, "DBGrid1")->selectRow(row);
    Click(d, "btnSelect");
  }
  {
    // Held by the other side for this scope, so the batch is refused before its first open.
    const test::OtherProcessHold other;
    test::NoticeLog notices;
    Click(d, "btnSetting");
    ASSERT_EQ(notices.Messages().size(), 1);
    EXPECT_TRUE(notices.Messages()[0].contains("working with the lock from this folder")) << notices.Messages()[0].toStdString();
    EXPECT_TRUE(lock.log.empty()) << "nothing sent";
    EXPECT_FALSE(d.Written);
  }
  // Once the other hold is gone, the same dialog with the same marks writes both users.
  test::NoticeLog notices;
  Click(d, "btnSetting");
  EXPECT_EQ(notices.Messages(), QStringList{"success"});
  EXPECT_EQ(lock.periodWrites.size(), 2u);
  // Both writes saw the folder held.
  EXPECT_EQ(heldBetween, 2);
}

}  // namespace
}  // namespace orvo
