// The User Report window over a real database: an empty list until the
// first query, the user number found exactly and the name as a substring,
// adding, editing (the limit code and type kept) and deleting users in the
// database only (after a question naming the user), the list refreshed
// after each, and Clear DB never enabled.
#include "app/windows/UniUserReport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "app/ui/widgets/TLabeledEdit.h"
#include "app/windows/UniUserAdd.h"
#include "app/windows/UniUserEdit.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/ScriptedLock.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

class UserReportWindowTest : public ::testing::Test {
 protected:
  UserReportWindowTest() : program({"--records", "1"}) {
    window = std::make_unique<TfrmUserReport>();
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

  QStringList Query(const char* id = "", const char* name = "") {
    Find<TLabeledEdit>("eUserid")->setText(id);
    Find<TLabeledEdit>("eUserName")->setText(name);
    return Click("btnQuery");
  }

  void User(int userName, const char* name, int limited = 0, int type = 1, const char* sex = "") {
    ASSERT_TRUE(program.data->ExecuteSQL(
        "insert into ORVO_USERINFO(userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited) "
        "values(" + std::to_string(userName) + "," + std::to_string(userName) + "," + QuoteText(name) + "," +
        QuoteText(sex) + ",0,'',1," + std::to_string(type) + "," + std::to_string(limited) + ")"));
  }

  // The user numbers of the list, in its order.
  Strings Listed() const {
    db::Query& q = window->ReportQuery();
    Strings numbers;
    if (!q.IsOpen()) return numbers;
    for (std::int64_t r = 0; r < q.RowCount(); ++r) numbers.push_back(q.At(r, q.FindColumn("userName")).AsText());
    return numbers;
  }

  void Choose(int userName) {
    db::Query& q = window->ReportQuery();
    for (std::int64_t r = 0; r < q.RowCount(); ++r) {
      if (q.At(r, q.FindColumn("userName")).AsInteger() == userName) {
        q.SetCurrentRow(r);
        return;
      }
    }
    ADD_FAILURE() << "user " << userName << " is not listed";
  }

  // The user's row as "realName | userSex | userType | limited".
  std::string UserRow(int userName) const {
    const auto q = program.data->NewQuery();
    program.data->OpenQuery("select realName,userSex,userType,limited from ORVO_USERINFO where userName=" +
                                std::to_string(userName),
                            *q);
    if (q->RowCount() == 0) return "none";
    std::string row;
    for (int c = 0; c < q->ColumnCount(); ++c) row += (c ? " | " : "") + q->At(0, c).AsText();
    return row;
  }

  // Which of the buttons that follow the list are enabled, Clear DB last.
  std::vector<bool> ListButtons() const {
    std::vector<bool> enabled;
    for (const char* b : {"btnEdit", "btnDelete", "btnPrint", "btnExport", "btnClear"}) enabled.push_back(Enabled(b));
    return enabled;
  }
  const std::vector<bool> kWithRows{true, true, true, true, false};
  const std::vector<bool> kWithout{false, false, false, false, false};

  test::LockedProgram program;
  std::unique_ptr<TfrmUserReport> window;
};

TEST_F(UserReportWindowTest, TheListStaysEmptyUntilQueriedAndFindsByNumberAndName) {
  User(5, "Li Ming");
  User(15, "Oliver");
  User(6, "li");
  User(7, "O'Neil");
  EXPECT_FALSE(window->ReportQuery().IsOpen());
  EXPECT_EQ(ListButtons(), kWithout);
  EXPECT_TRUE(Enabled("btnQuery"));
  EXPECT_TRUE(Enabled("btnAdd"));

  struct Case {
    const char* id;
    const char* name;
    Strings listed;
  };
  const Case cases[] = {
      {"", "", {"5", "6", "7", "15"}},
      {"5", "", {"5"}},
      {"", "LI", {"5", "6", "15"}},
      {"", "o'neil", {"7"}},
      {"5", "li", {"5"}},
      {"99999", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.name);
    EXPECT_EQ(Query(c.id, c.name), QStringList{});
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(ListButtons(), c.listed.empty() ? kWithout : kWithRows);
  }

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

TEST_F(UserReportWindowTest, EditKeepsTheLimitCodeAndTheTypeAndRefreshesTheList) {
  User(3, "Wang", 2, 4, "male");
  User(7, "O'Neil", 1, 20);  // a type the type table lacks
  Query("", "n");
  ASSERT_EQ(Listed(), (Strings{"3", "7"}));
  Choose(7);
  QString shownNumber;
  test::ModalAnswer answer([&](QWidget* w) {
    auto* dialog = qobject_cast<TfrmUserEdit*>(w);
    ASSERT_NE(dialog, nullptr);
    shownNumber = dialog->findChild<QLabel*>("lUserName")->text();
    dialog->findChild<TLabeledEdit*>("eRealName")->setText("Ann");
    dialog->findChild<QComboBox*>("cbbSex")->setCurrentIndex(1);
    dialog->findChild<QPushButton*>("btnSave")->click();
  });
  EXPECT_EQ(Click("btnEdit"), QStringList{});
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(shownNumber, "7");
  EXPECT_EQ(UserRow(7), "Ann | female | 20 | 1");
  EXPECT_EQ(UserRow(3), "Wang | male | 4 | 2");
  EXPECT_EQ(Listed(), (Strings{"3", "7"}));  // the same statement again: "Ann" holds an n too
  db::Query& list = window->ReportQuery();
  EXPECT_EQ(list.Field("realName").AsText(), "Ann");  // still the current row
  EXPECT_EQ(ListButtons(), kWithRows);
}

// Each click of Delete used to take the user at the cursor's place without
// a word, so a second click took the next user. Now it asks, naming the
// user, and Enter answers No. The lock keeps its registration either way.
TEST_F(UserReportWindowTest, DeleteAsksNamingTheUserAndOnlyYesTakesTheRow) {
  User(3, "Wang", 1);
  User(7, "Li", 1);
  User(9, "Zhao", 0);
  test::ScriptedLockInGate gate;
  Query();
  Choose(7);
  const QString askLi = "?delete user 7 Li from the database? the lock keeps the user";
  {
    test::NoticeLog enter{test::NoticeLog::PressEnter{}};
    Find("btnDelete")->click();
    EXPECT_EQ(enter.Messages(), QStringList{askLi});
    EXPECT_EQ(enter.EnterPressed(), QStringList{"btnNo"});
  }
  EXPECT_EQ(Click("btnDelete"), QStringList{askLi});  // answered No
  EXPECT_EQ(UserRow(7), "Li |  | 1 | 1");
  EXPECT_EQ(Listed(), (Strings{"3", "7", "9"}));

  EXPECT_EQ(Click("btnDelete", true), QStringList{askLi});
  EXPECT_EQ(UserRow(7), "none");
  EXPECT_EQ(Listed(), (Strings{"3", "9"}));
  EXPECT_TRUE(gate.Lock().deleteRegRequests.empty());
  // The row that took the deleted one's place is current: the next click
  // names that user, and No keeps it.
  EXPECT_EQ(Click("btnDelete"), QStringList{"?delete user 9 Zhao from the database? the lock keeps the user"});
  EXPECT_EQ(Listed(), (Strings{"3", "9"}));
  Click("btnDelete", true);
  Click("btnDelete", true);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(UserRow(3), "none");  // no administrator is kept here: the lock is not asked
  EXPECT_EQ(ListButtons(), kWithout);
}

TEST_F(UserReportWindowTest, AddBeforeAnyQueryListsAsTheEditsSay) {
  User(5, "Li Ming");
  User(8, "Wang");
  Find<TLabeledEdit>("eUserName")->setText("li");
  test::ModalAnswer answer([](QWidget* w) {
    auto* dialog = qobject_cast<TfrmUserAdd*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<TLabeledEdit*>("eRealName")->setText("Lily");
    dialog->findChild<QPushButton*>("btnSave")->click();
  });
  EXPECT_EQ(Click("btnAdd"), QStringList{});
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(Listed(), (Strings{"5", "9"}));
  EXPECT_EQ(ListButtons(), kWithRows);
}

}  // namespace
}  // namespace orvo
