// The Lock Report window over a real database: the default range of the
// last month, both ends of a range included, the user number found exactly
// and the name as a substring, Clear DB deleting exactly the listed rows
// (never another row with the same record number, however long the list),
// and the main window's Report command and report menu.
#include "app/windows/UniLockReport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>

#include <algorithm>

#include "app/main/UniMain.h"
#include "app/ui/widgets/TCaptionPanel.h"
#include "app/ui/widgets/TLabeledEdit.h"
#include "app/windows/UniUserReport.h"
#include "tests/support/LockedProgram.h"
#include "tests/windows/ReportRange.h"
#include "tests/support/NoticeLog.h"
#include "db/CreateDatabase.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kClearQuestion = "?delete the listed records from the database?";

class LockReportWindowTest : public ::testing::Test {
 protected:
  LockReportWindowTest() : program({"--records", "1"}) {
    window = std::make_unique<TfrmLockReport>();
    window->show();
  }

  template <class Control = QPushButton>
  Control* Find(const char* name) const {
    auto* c = window->findChild<Control*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  bool Enabled(const char* name) const { return Find(name)->isEnabled(); }

  // Clicks a button and returns the notices it showed ("?" before a
  // question, answered as given).
  QStringList Click(const char* button, bool answerYes = false) {
    test::NoticeLog notices(answerYes);
    Find(button)->click();
    return notices.Messages();
  }

  void Range(const char* from, const char* to) { test::SetReportRange(*window, from, to); }

  QStringList Query(const char* id = "", const char* name = "") {
    Find<TLabeledEdit>("eUserid")->setText(id);
    Find<TLabeledEdit>("eUserName")->setText(name);
    return Click("btnQuery");
  }

  void User(int userName, const char* name) {
    ASSERT_TRUE(program.data->ExecuteSQL(
        "insert into ORVO_USERINFO(userId,userName,realName,userSex,thetime,userType,limited) values(" +
        std::to_string(userName) + "," + std::to_string(userName) + "," + QuoteText(name) + ",'',1,1,0)"));
  }

  void Backup(int recordNo, int userId, const std::string& time) {
    ASSERT_TRUE(program.data->ExecuteSQL(
        "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values(" + std::to_string(recordNo) + "," +
        std::to_string(userId) + ",'" + time + "',1)"));
  }

  Strings Rows(const std::string& sql) const {
    const auto q = program.data->NewQuery();
    program.data->OpenQuery(sql, *q);
    Strings rows;
    for (std::int64_t r = 0; r < q->RowCount(); ++r) {
      std::string row;
      for (int c = 0; c < q->ColumnCount(); ++c) row += (c ? " " : "") + q->At(r, c).AsText();
      rows.push_back(row);
    }
    return rows;
  }
  Strings Kept() const { return Rows("select recordNo,userId,opTime from ORVO_BACKUPRECORD order by rowid"); }

  // The list as "recordNo userId opTime", in its order.
  Strings Listed() const {
    db::Query& q = window->ReportQuery();
    Strings rows;
    if (!q.IsOpen()) return rows;
    for (std::int64_t r = 0; r < q.RowCount(); ++r)
      rows.push_back(q.At(r, q.FindColumn("recordNo")).AsText() + " " + q.At(r, q.FindColumn("userId")).AsText() +
                     " " + q.At(r, q.FindColumn("opTime")).AsText());
    return rows;
  }

  // The user numbers of the list, in rising order.
  Strings ListedUsers() const {
    db::Query& q = window->ReportQuery();
    std::vector<std::int64_t> numbers;
    for (std::int64_t r = 0; r < q.RowCount(); ++r) numbers.push_back(q.At(r, q.FindColumn("userId")).AsInteger());
    std::sort(numbers.begin(), numbers.end());
    Strings users;
    for (const std::int64_t n : numbers) users.push_back(std::to_string(n));
    return users;
  }

  bool OutputEnabled() const { return Enabled("btnPrint") || Enabled("btnExport") || Enabled("btnClear"); }

  test::LockedProgram program;
  std::unique_ptr<TfrmLockReport> window;
};

TEST_F(LockReportWindowTest, TheRangeStartsAsTheLastMonthAndListsItNewestFirst) {
  EXPECT_FALSE(window->ReportQuery().IsOpen());
  EXPECT_FALSE(OutputEnabled());
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime start(Find<QDateEdit>("dtpStartDate")->date(), Find<QTimeEdit>("dtpStartTime")->time());
  const QDateTime end(Find<QDateEdit>("dtpEndDate")->date(), Find<QTimeEdit>("dtpEndTime")->time());
  EXPECT_LE(std::abs(end.secsTo(now)), 5);
  EXPECT_LE(std::abs(start.secsTo(now.addMonths(-1))), 5);  // a calendar month, not 30 days

  auto at = [&](const QDateTime& t) { return t.toString("yyyy-MM-dd HH:mm:ss").toStdString(); };
  Backup(1, 5, at(now.addMonths(-1).addDays(-1)));
  Backup(2, 5, at(now.addMonths(-1).addSecs(3600)));
  Backup(3, 5, at(now.addSecs(-3600)));
  Backup(4, 5, at(now.addDays(1)));  // a lock whose clock runs ahead
  EXPECT_EQ(Query(), QStringList{});
  EXPECT_EQ(Listed(), (Strings{"3 5 " + at(now.addSecs(-3600)), "2 5 " + at(now.addMonths(-1).addSecs(3600))}));
  for (const char* b : {"btnPrint", "btnExport", "btnClear"}) EXPECT_TRUE(Enabled(b)) << b;
}

TEST_F(LockReportWindowTest, BothEndsOfTheRangeCountAndAStartAfterTheEndListsNothing) {
  for (const char* t : {"2024-03-01 07:59:59", "2024-03-01 08:00:00", "2024-03-15 12:00:00", "2024-03-31 18:00:00",
                        "2024-03-31 18:00:01"})
    Backup(1, 5, t);
  Range("2024-03-01 08:00:00", "2024-03-31 18:00:00");
  Query();
  EXPECT_EQ(Listed(),
            (Strings{"1 5 2024-03-31 18:00:00", "1 5 2024-03-15 12:00:00", "1 5 2024-03-01 08:00:00"}));
  EXPECT_TRUE(OutputEnabled());

  Range("2024-03-31 18:00:00", "2024-03-01 08:00:00");
  EXPECT_EQ(Query(), QStringList{});
  EXPECT_TRUE(window->ReportQuery().IsOpen());
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(OutputEnabled());
}

TEST_F(LockReportWindowTest, TheUserNumberIsFoundExactlyAndTheNameAsASubstring) {
  User(5, "Li Ming");
  User(15, "Oliver");
  User(55, "O'Neil");
  for (const int user : {5, 15, 55, 99}) Backup(user, user, "2024-03-10 08:00:00");
  Range("2024-03-01 00:00:00", "2024-03-31 00:00:00");
  struct Case {
    const char* id;
    const char* name;
    Strings users;
  };
  const Case cases[] = {
      {"", "", {"5", "15", "55", "99"}},
      {"5", "", {"5"}},
      {"", "LI", {"5", "15"}},
      {"", "o'neil", {"55"}},
      {"15", "li", {"15"}},
      {"5", "neil", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.name);
    EXPECT_EQ(Query(c.id, c.name), QStringList{});
    EXPECT_EQ(ListedUsers(), c.users);
  }

  // Pasted text that is not a number never reaches the edit; digits beyond
  // any integer are refused and leave the list as it was.
  auto* userId = Find<TLabeledEdit>("eUserid");
  userId->setText("");
  Find<TLabeledEdit>("eUserName")->setText("");
  QApplication::clipboard()->setText("1 or 1=1");
  userId->Edit()->paste();
  EXPECT_EQ(userId->text(), "");
  EXPECT_EQ(Click("btnQuery"), QStringList{});
  EXPECT_EQ(Listed().size(), 4u);
  userId->Edit()->insert("123456789012345678901234567890");
  EXPECT_EQ(Click("btnQuery"), QStringList{"range error"});
  EXPECT_EQ(Listed().size(), 4u);
}

// The lock numbers its records from 1 again after they are erased: the
// backup holds January's records 1 to 3 and March's 1 to 4.
TEST_F(LockReportWindowTest, ClearDbDeletesExactlyTheListedRowsAndNoneWithTheSameNumber) {
  User(5, "Li");
  User(55, "O'Neil");
  for (int n = 1; n <= 3; ++n) Backup(n, n == 3 ? 55 : 5, "2024-01-1" + std::to_string(n) + " 08:00:00");
  for (int n = 1; n <= 4; ++n) Backup(n, n == 3 ? 55 : 5, "2024-03-1" + std::to_string(n) + " 08:00:00");
  ASSERT_TRUE(program.data->ExecuteSQL(
      "insert into ORVO_RECORD(recordNo,userId,opTime,openType) values(3,55,'2024-03-13 08:00:00',1)"));
  const Strings january = {"1 5 2024-01-11 08:00:00", "2 5 2024-01-12 08:00:00", "3 55 2024-01-13 08:00:00"};
  Range("2024-03-01 00:00:00", "2024-03-31 00:00:00");

  Query("", "neil");
  ASSERT_EQ(Listed(), Strings{"3 55 2024-03-13 08:00:00"});
  EXPECT_EQ(Click("btnClear"), QStringList{kClearQuestion});
  EXPECT_EQ(Kept().size(), 7u);
  EXPECT_EQ(Listed(), Strings{"3 55 2024-03-13 08:00:00"});

  EXPECT_EQ(Click("btnClear", true), QStringList{kClearQuestion});
  EXPECT_TRUE(window->ReportQuery().IsOpen());
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(OutputEnabled());
  EXPECT_EQ(Kept(), (Strings{january[0], january[1], january[2], "1 5 2024-03-11 08:00:00", "2 5 2024-03-12 08:00:00",
                            "4 5 2024-03-14 08:00:00"}));

  Query();
  ASSERT_EQ(Listed().size(), 3u);
  Click("btnClear", true);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(Kept(), january);
  EXPECT_EQ(Rows("select count(*) from ORVO_RECORD"), Strings{"1"});  // the working table stays
  EXPECT_FALSE(program.data->ADOConn().InTransaction());
}

// The list on screen is older than the table: orvo-cli or another PC adds
// records and renames users on a connection of its own while the operator
// reads it. Clear DB takes exactly what the list shows, and says that it
// kept the rest, which the list then shows.
TEST_F(LockReportWindowTest, ClearDbKeepsRowsThatCameOrWereRenamedIntoTheSearchAfterTheList) {
  Range("2024-03-01 00:00:00", "2024-03-31 00:00:00");
  const QString kept = "records not listed before were kept, the list shows them now";
  const Strings all = {"1 5 2024-03-10 08:00:00", "2 6 2024-03-11 08:00:00", "3 7 2024-03-12 08:00:00",
                       "4 9 2024-03-13 08:00:00"};
  struct Case {
    const char* what;
    const char* name;
    const char* elsewhere;  // what the other connection does while the list is shown
    Strings listed;         // the list Clear DB is pressed on
    QString notice;         // after the question
    Strings kept;           // the backup afterwards
  };
  const Case cases[] = {
      {"a record stored after the list", "",
       "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values(5,5,'2024-03-14 08:00:00',1)",
       {all[3], all[2], all[1], all[0]}, kept, {"5 5 2024-03-14 08:00:00"}},
      {"a user renamed into the search", "li", "update ORVO_USERINFO set realName='Lin' where userName=6",
       {all[0]}, kept, {all[1], all[2], all[3]}},
      {"a user of the search added for records listed without a name", "zh",
       "insert into ORVO_USERINFO(userId,userName,realName,userSex,thetime,userType,limited) "
       "values(9,9,'Zhou','',1,1,0)",
       {all[2]}, kept, {all[0], all[1], all[3]}},
      // A row numbered under the list's last one stands for a record whose
      // transaction on a server began before the list and ended after it:
      // more rows than listed would go, so none does.
      {"a record stored late under the list's rows", "",
       "insert into ORVO_BACKUPRECORD(rowid,recordNo,userId,opTime,openType) "
       "values(0,5,5,'2024-03-14 08:00:00',1)",
       {all[3], all[2], all[1], all[0]}, "the records changed since they were listed, nothing was deleted",
       {all[0], all[1], all[2], all[3], "5 5 2024-03-14 08:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(program.data->ExecuteSQL("delete from ORVO_USERINFO"));
    ASSERT_TRUE(program.data->ExecuteSQL("delete from ORVO_BACKUPRECORD"));
    User(5, "Li");
    User(6, "Wang");
    User(7, "Zhao");
    for (int n = 1; n <= 4; ++n) Backup(n, n == 4 ? 9 : n + 4, "2024-03-1" + std::to_string(n - 1) + " 08:00:00");
    Query("", c.name);
    ASSERT_EQ(Listed(), c.listed);

    db::Connection::Open((program.folder / "Orvo_Data.mdb").string(), db::kInstalledKey)->Execute(c.elsewhere);
    EXPECT_EQ(Click("btnClear", true), (QStringList{kClearQuestion, c.notice}));
    EXPECT_EQ(Rows("select recordNo,userId,opTime from ORVO_BACKUPRECORD order by recordNo"), c.kept);
    // The list shows what was kept, and the next Clear DB takes that.
    const std::size_t shown = Listed().size();
    EXPECT_GT(shown, 0u);
    EXPECT_EQ(Click("btnClear", true), QStringList{kClearQuestion});
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(Kept().size(), c.kept.size() - shown);
  }
}

// Each question whose Yes deletes for good is ready to answer No: Enter
// keeps the rows.
TEST_F(LockReportWindowTest, EnterAnswersNoToClearDb) {
  Backup(1, 5, "2024-03-10 08:00:00");
  Range("2024-03-01 00:00:00", "2024-03-31 00:00:00");
  Query();
  ASSERT_EQ(Listed().size(), 1u);
  test::NoticeLog enter{test::NoticeLog::PressEnter{}};
  Find("btnClear")->click();
  EXPECT_EQ(enter.Messages(), QStringList{kClearQuestion});
  EXPECT_EQ(enter.EnterPressed(), QStringList{"btnNo"});
  EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(LockReportWindowTest, ClearDbTakesAHundredThousandListedRowsInOneGo) {
  // A hundred thousand records of March, one a second, and ten of January
  // under the same numbers.
  ASSERT_TRUE(program.data->ExecuteSQL(
      "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
      "select i, i % 50, datetime('2024-03-01 00:00:00', '+' || i || ' seconds'), 1 from n"));
  for (int n = 1; n <= 10; ++n) Backup(n * 1000, 7, "2024-01-0" + std::to_string(n % 9 + 1) + " 08:00:00");
  Range("2024-03-01 00:00:00", "2024-03-31 00:00:00");
  Query();
  ASSERT_EQ(window->ReportQuery().RowCount(), 100000);
  EXPECT_EQ(Click("btnClear", true), QStringList{kClearQuestion});
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(OutputEnabled());
  EXPECT_EQ(Rows("select count(*), sum(opTime<'2024-02-01') from ORVO_BACKUPRECORD"), Strings{"10 10"});
}

TEST_F(LockReportWindowTest, TheReportCommandAndTheReportMenuOpenTheReportWindows) {
  window.reset();
  TfrmMain main;
  main.show();
  auto active = [&] { return main.MdiArea()->currentSubWindow()->widget(); };
  auto caption = [&] { return main.findChild<TCaptionPanel*>("pFormName")->Caption(); };
  auto settle = [&] {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return main.MdiArea()->subWindowList().size();
  };

  main.findChild<QAction*>("btnReport")->trigger();
  QWidget* lockReport = active();
  ASSERT_NE(qobject_cast<TfrmLockReport*>(lockReport), nullptr);
  EXPECT_EQ(lockReport->objectName(), "frmLockReport");
  EXPECT_EQ(caption(), "Lock Report");
  EXPECT_TRUE(lockReport->parentWidget()->isMaximized());
  main.findChild<QAction*>("miLockReport")->trigger();
  EXPECT_EQ(active(), lockReport);
  EXPECT_EQ(settle(), 1);

  // The menu is the Report button's drop-down.
  QMenu* menu = main.findChild<QAction*>("btnReport")->menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  menu->actions()[0]->trigger();
  auto* userReport = qobject_cast<TfrmUserReport*>(active());
  ASSERT_NE(userReport, nullptr);
  EXPECT_EQ(userReport->objectName(), "frmUserReport");
  EXPECT_EQ(caption(), "User Report");
  EXPECT_EQ(settle(), 1);  // the lock report closed

  main.findChild<QAction*>("btnReport")->trigger();
  EXPECT_NE(qobject_cast<TfrmLockReport*>(active()), nullptr);
  EXPECT_EQ(settle(), 1);
}

}  // namespace
}  // namespace orvo
