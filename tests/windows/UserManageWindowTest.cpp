// The User Manage window against the simulated lock: downloads up to the
// number asked for and their progress, a lock that falls silent or does not
// answer, deleting a user in the database and in the lock, the question
// when the lock refuses, the last administrator, the query, Clear DB, and
// the main window's command.
#include "app/windows/UniUserManage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

#include "app/main/UniMain.h"
#include "app/store/UniUser.h"
#include "app/ui/widgets/TCaptionPanel.h"
#include "app/ui/widgets/TLabeledEdit.h"
#include "tests/support/ScriptedLock.h"
#include "tests/windows/UserWindows.h"

namespace orvo {
namespace {

using test::Strings;

class UserManageWindowTest : public test::UserWindowTest {};

// What the window showed each time the list opened during a download.
struct ListStep {
  std::int64_t rows;
  QString panel;
  bool anyControlEnabled;
};

TEST_F(UserManageWindowTest, ADownloadStopsJustPastTheRecordsAskedForAndShowsItsProgress) {
  Start({"--users", "230"});
  EXPECT_EQ(window->PanelText(), "records: 0");
  for (const char* b : {"btnEdit", "btnDelete", "btnClear", "btnPrint", "btnExport"}) EXPECT_FALSE(Enabled(b)) << b;

  std::vector<ListStep> steps;
  db::Query& list = program->data->qryUser;
  const int watcher = list.AddChangeWatcher([&](db::Query::Change change) {
    if (change != db::Query::Change::Opened) return;
    bool enabled = false;
    for (const char* b : {"btnDownload", "btnAdd", "btnEdit", "btnDelete", "btnClear", "btnQuery", "btnPrint",
                          "btnExport"})
      enabled |= Enabled(b);
    steps.push_back({list.RowCount(), window->PanelText(), enabled});
  });
  // 101 of 230: the user past the 100 asked for is the last stored.
  EXPECT_EQ(Download(100), QStringList{"success"});
  list.RemoveWatcher(watcher);
  ASSERT_GE(steps.size(), 3u);
  const std::int64_t rows[] = {50, 100, 101};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i].rows, rows[i]);
    EXPECT_EQ(steps[i].panel, QString("records: %1").arg(rows[i]));
    EXPECT_FALSE(steps[i].anyControlEnabled);
  }
  EXPECT_EQ(Listed().size(), 101u);
  EXPECT_EQ(Listed().back(), "101");
  EXPECT_EQ(window->PanelText(), "records: 101");
  for (const char* b : {"btnDownload", "btnEdit", "btnDelete", "btnClear", "btnPrint", "btnExport"})
    EXPECT_TRUE(Enabled(b)) << b;

  // With 1000 asked for, every user of the lock: more than four blocks.
  EXPECT_EQ(Download(1000), QStringList{"success"});
  EXPECT_EQ(Listed().size(), 230u);
  EXPECT_EQ(Stored().size(), 230u);
  EXPECT_EQ(linkStates, (std::vector<bool>{true, true}));
}

TEST_F(UserManageWindowTest, ALockFallingSilentAfterTheFirstBlockSaysTimeoutAndKeepsTheFifty) {
  Start({"--users", "230"});
  db::Query& list = program->data->qryUser;
  const int watcher = list.AddChangeWatcher([&](db::Query::Change change) {
    if (change == db::Query::Change::Opened && list.RowCount() == 50) program->sim.SwitchOff();
  });
  EXPECT_EQ(Download(1000), QStringList{"Timeout"});
  list.RemoveWatcher(watcher);
  EXPECT_EQ(Listed().size(), 50u);
  EXPECT_EQ(Rows("select count(*) from ORVO_USERINFO where thetime=1"), Strings{"50"});
  EXPECT_EQ(window->PanelText(), "records: 50");
  EXPECT_TRUE(Enabled("btnDownload"));
}

TEST_F(UserManageWindowTest, ALockThatDoesNotAnswerLeavesTheListAndIsReportedDown) {
  Start({"--users", "10"});
  Row(3, "Li", 0);
  program->sim.SwitchOff();
  EXPECT_EQ(Download(100), QStringList{"connected fail"});
  EXPECT_EQ(Listed().size(), 1u);  // the marks stay as the last download left them
  EXPECT_EQ(Stored(), Strings{"3"});
  EXPECT_EQ(linkStates, std::vector<bool>{false});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(UserManageWindowTest, DeleteTakesExactlyThatUserFromTheDatabaseAndTheLock) {
  Start({"--users", "310"});
  ASSERT_EQ(Download(1000), QStringList{"success"});
  program->data->ExecuteSQL("update ORVO_USERINFO set realName='Ann' where userName=300");
  Choose(300);
  EXPECT_EQ(Click("btnDelete"), QStringList{"success"});
  const Strings stored = Stored();
  EXPECT_EQ(stored.size(), 309u);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), "300"), 0);
  for (const char* kept : {"44", "299", "301"}) EXPECT_EQ(std::count(stored.begin(), stored.end(), kept), 1) << kept;
  // The list refreshed. It shows the present users, and the delete rule
  // renewed the marks of the limited users from the lock's first two
  // blocks only.
  const Strings listed = Listed();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "300"), 0);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "301"), 1);

  // The lock lost that user's registration and no other.
  program->data->ExecuteSQL("delete from ORVO_USERINFO");
  ASSERT_EQ(Download(1000), QStringList{"success"});
  EXPECT_EQ(Listed().size(), 309u);
  EXPECT_EQ(Rows("select count(*) from ORVO_USERINFO where userName=300"), Strings{"0"});
  EXPECT_EQ(linkStates, (std::vector<bool>{true, true, true}));
}

TEST_F(UserManageWindowTest, WithTheLockOffTheQuestionSaysSoAndOnlyYesDeletesTheRow) {
  Start({"--users", "10"});
  ASSERT_EQ(Download(100), QStringList{"success"});
  program->sim.SwitchOff();
  Choose(5);
  EXPECT_EQ(Click("btnDelete"), QStringList{"?Connected fail, do you want to continue?"});
  EXPECT_EQ(Stored().size(), 10u);
  EXPECT_EQ(linkStates.back(), false);

  Choose(5);
  EXPECT_EQ(Click("btnDelete", true), (QStringList{"?Connected fail, do you want to continue?", "success"}));
  EXPECT_EQ(Stored().size(), 9u);
  const Strings listed = Listed();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "5"), 0);
  EXPECT_EQ(linkStates.back(), false);
}

TEST_F(UserManageWindowTest, TheLocksRefusalAsksAndYesDeletesTheRowWithoutAskingTheLockAgain) {
  Start({"--users", "1"});
  Row(8, "O'Neil", 0, 20);  // a user type the type table lacks still reaches the lock
  TUser().OpenUserList("", program->data->qryUser, 0);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    test::ScriptedLockInGate gate;
    gate.Lock().userBlocks = {{0, {{"8", "0", "20"}}}, {0}};
    gate.Lock().deleteRegAnswers = {kStatusNoUser};
    Choose(8);
    const QStringList expected = yes ? QStringList{"?No user, do you want to continue?", "success"}
                                     : QStringList{"?No user, do you want to continue?"};
    EXPECT_EQ(Click("btnDelete", yes), expected);
    EXPECT_EQ(Stored(), yes ? Strings{} : Strings{"8"});
    EXPECT_EQ(gate.Lock().deleteRegRequests, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{8, 20}}));
  }
}

// Both questions whose Yes loses data for good (the row deleted while the
// lock keeps the user; the whole table emptied) are ready to answer No:
// the keyboard's Enter keeps everything.
TEST_F(UserManageWindowTest, EnterAnswersNoToEveryQuestionThatLosesData) {
  Start({"--users", "1"});
  Row(8, "O'Neil", 0);
  Row(9, "Li", 0);
  TUser().OpenUserList("", program->data->qryUser, 0);
  const struct {
    const char* button;
    QString question;
  } cases[] = {
      {"btnDelete", "?No user, do you want to continue?"},
      {"btnClear", "?do you make sure to clear datas of DB?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    test::ScriptedLockInGate gate;
    gate.Lock().userBlocks = {{0, {{"8", "0", "1"}}}, {0}};
    gate.Lock().deleteRegAnswers = {kStatusNoUser};
    Choose(8);
    test::NoticeLog enter{test::NoticeLog::PressEnter{}};
    Find(c.button)->click();
    EXPECT_EQ(enter.Messages(), QStringList{c.question});
    EXPECT_EQ(enter.EnterPressed(), QStringList{"btnNo"});
    EXPECT_EQ(Stored(), (Strings{"8", "9"}));
  }
}

TEST_F(UserManageWindowTest, TheLastAdministratorIsNotDeleted) {
  // The lock lists an administrator and a senior administrator.
  test::TempDir dir;
  dir.WriteFile("lock.state",
                "orvo-locksim-state 1\nuser 1 1 5 123456 -\nuser 2 2 3 654321 -\nuser 3 0 1 111111 -\nend\n");
  dir.WriteFile("lock.state.records", "orvo-locksim-records 1\ncount 0\nend\n");
  Start({"--state", (dir / "lock.state").string()});
  ASSERT_EQ(Download(100), QStringList{"success"});
  int opened = 0;
  db::Query& list = program->data->qryUser;
  const int watcher = list.AddChangeWatcher([&](db::Query::Change c) { opened += c == db::Query::Change::Opened; });
  Choose(1);
  EXPECT_EQ(Click("btnDelete"), QStringList{"Can not delete all adminstrator"});
  list.RemoveWatcher(watcher);
  EXPECT_EQ(opened, 0);  // the list is not refreshed
  EXPECT_EQ(Stored(), (Strings{"1", "2", "3"}));

  // The senior administrator may go; the lock no longer lists it.
  Choose(2);
  EXPECT_EQ(Click("btnDelete"), QStringList{"success"});
  EXPECT_EQ(Stored(), (Strings{"1", "3"}));
  EXPECT_EQ(linkStates, (std::vector<bool>{true, true, true}));
}

TEST_F(UserManageWindowTest, TheQueryFindsByNumberAndNameWhateverTheNameHolds) {
  Start({"--users", "1"});
  Row(5, "Li Ming", 0);
  Row(15, "Oliver", 0);
  Row(6, "li", 0);
  Row(7, "O'Neil", 0);
  auto* userId = Find<TLabeledEdit>("eUserid");
  auto* userName = Find<TLabeledEdit>("eUserName");

  struct Case {
    const char* id;
    const char* name;
    Strings listed;
  };
  const Case cases[] = {
      {"5", "li", {"5"}},
      {"", "li", {"5", "6", "15"}},
      {"", "o'neil", {"7"}},
      {"", "", {"5", "6", "7", "15"}},
      {"99999", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.name);
    userId->setText(c.id);
    userName->setText(c.name);
    EXPECT_TRUE(Click("btnQuery").isEmpty());
    EXPECT_EQ(Listed(), c.listed);
  }
  userId->setText("5");
  userName->setText("li");
  Click("btnQuery");
  EXPECT_NE(program->data->qryUser.FirstLine().find(
                " where  ORVO_USERINFO.username=5 and  ORVO_USERINFO.realname like '%li%' order by"),
            std::string::npos)
      << program->data->qryUser.FirstLine();

  // Pasted text that is not a number does not reach the edit.
  userId->setText("");
  userName->setText("");
  QApplication::clipboard()->setText("1 or 1=1");
  userId->Edit()->paste();
  EXPECT_EQ(userId->text(), "");
  EXPECT_EQ(Click("btnQuery"), QStringList{});
  EXPECT_EQ(Listed().size(), 4u);
  // Digits beyond any integer find nobody and say so.
  userId->Edit()->insert("123456789012345678901234567890");
  EXPECT_EQ(Click("btnQuery"), QStringList{"range error"});
  EXPECT_EQ(Listed().size(), 4u);
}

TEST_F(UserManageWindowTest, ClearDbEmptiesTheWholeTableOnlyOnYes) {
  Start({"--users", "1"});
  Row(5, "a", 0);
  Row(6, "b", 1);
  Find<TLabeledEdit>("eUserid")->setText("5");
  Click("btnQuery");
  ASSERT_EQ(Listed(), Strings{"5"});
  EXPECT_EQ(Click("btnClear"), QStringList{"?do you make sure to clear datas of DB?"});
  EXPECT_EQ(Stored().size(), 2u);
  EXPECT_EQ(Click("btnClear", true), (QStringList{"?do you make sure to clear datas of DB?", "success"}));
  EXPECT_TRUE(Stored().empty());  // not only the listed rows
  EXPECT_EQ(window->PanelText(), "records: 0");
  for (const char* b : {"btnEdit", "btnDelete", "btnClear", "btnPrint", "btnExport"}) EXPECT_FALSE(Enabled(b)) << b;
}

TEST_F(UserManageWindowTest, TheMainWindowOpensItOnceAndHearsItsLinkState) {
  Start({"--users", "10"});
  window.reset();
  TfrmMain main;
  main.show();
  QAction* command = main.findChild<QAction*>("btnUserInfo");
  command->trigger();
  auto active = [&] { return main.MdiArea()->currentSubWindow()->widget(); };
  auto* w = qobject_cast<TfrmUserManage*>(active());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName(), "frmUserManage");
  EXPECT_EQ(main.findChild<TCaptionPanel*>("pFormName")->Caption(), "User Manage");
  command->trigger();
  EXPECT_EQ(active(), w);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main.MdiArea()->subWindowList().size(), 1);

  program->sim.SwitchOff();
  {
    test::NoticeLog notices;
    w->findChild<QPushButton*>("btnDownload")->click();
    EXPECT_EQ(notices.Messages(), QStringList{"connected fail"});
  }
  EXPECT_TRUE(main.PanelText(0).endsWith("un-connected")) << main.PanelText(0).toStdString();
}

}  // namespace
}  // namespace orvo
