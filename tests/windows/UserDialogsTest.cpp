// The Add User and User Edit dialogs, opened from the User Manage window:
// what they show, what they store, and the list refreshed after them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "app/ui/widgets/TLabeledEdit.h"
#include "app/windows/UniUserAdd.h"
#include "app/windows/UniUserEdit.h"
#include "tests/support/ModalAnswer.h"
#include "tests/windows/UserWindows.h"

namespace orvo {
namespace {

using test::Strings;

class UserDialogsTest : public test::UserWindowTest {
 protected:
  // The user's row as "realName | userSex | userType | limited | thetime".
  std::string UserRow(int userName) const {
    const auto q = program->data->NewQuery();
    program->data->OpenQuery(
        "select realName,userSex,userType,limited,thetime from ORVO_USERINFO where userName=" +
            std::to_string(userName),
        *q);
    if (q->RowCount() == 0) return "none";
    std::string row;
    for (int c = 0; c < q->ColumnCount(); ++c) row += (c ? " | " : "") + q->At(0, c).AsText();
    return row;
  }

  static QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
};

TEST_F(UserDialogsTest, AddPresetsTheNextNumberAndKeepsTheDialogOpenForAnExistingOne) {
  Start({"--users", "1"});
  Row(5, "Li", 0);
  Row(2, "Wang", 1);
  Click("btnQuery");  // the whole table
  bool stayedOpen = false;
  QStringList notices;
  test::NoticeLog log;
  test::ModalAnswer answer([&](QWidget* w) {
    auto* dialog = qobject_cast<TfrmUserAdd*>(w);
    ASSERT_NE(dialog, nullptr);
    auto* number = dialog->findChild<QSpinBox*>("eUserid");
    auto* types = dialog->findChild<QComboBox*>("cbbUserType");
    auto* sex = dialog->findChild<QComboBox*>("cbbSex");
    EXPECT_EQ(number->value(), 6);
    EXPECT_EQ(types->count(), 15);
    EXPECT_EQ(types->currentIndex(), 0);
    EXPECT_EQ(types->itemText(0), "员工");  // the type names of the language chosen
    EXPECT_EQ(sex->currentIndex(), -1);

    number->setValue(5);
    dialog->findChild<TLabeledEdit*>("eRealName")->setText("O'Neil");
    sex->setCurrentIndex(1);
    types->setCurrentIndex(2);
    dialog->findChild<QPushButton*>("btnSave")->click();
    stayedOpen = dialog->isVisible();
    number->setValue(9);
    dialog->findChild<QPushButton*>("btnSave")->click();
  });
  window->findChild<QPushButton*>("btnAdd")->click();
  EXPECT_TRUE(answer.Answered());
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(log.Messages(), QStringList{"User Exists"});
  EXPECT_EQ(UserRow(5), "Li |  | 1 | 0 | 1");
  // Type: the list position plus 1; limit code 0; marked present.
  EXPECT_EQ(UserRow(9), "O'Neil | female | 3 | 0 | 1");
  EXPECT_EQ(Listed(), (Strings{"2", "5", "9"}));
}

TEST_F(UserDialogsTest, TheTypeListAlwaysHoldsFifteenItems) {
  Start({"--users", "1"});
  struct Case {
    const char* keep;  // the type rows kept
    QStringList first, last;
  };
  const Case cases[] = {
      {"typeid<=2", {"员工", "经理", "经理"}, {"经理"}},  // the last name repeats
      {"0", {"", "", ""}, {""}},                          // an empty table: empty items
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    ASSERT_TRUE(program->data->ExecuteSQL(std::string("delete from ORVO_USERTYPE where not (") + c.keep + ")"));
    QStringList items;
    test::ModalAnswer answer([&](QWidget* w) { items = Items(w->findChild<QComboBox*>("cbbUserType")); });
    TfrmUserAdd dialog;
    dialog.exec();
    ASSERT_EQ(items.size(), 15);
    EXPECT_EQ(items.mid(0, 3), c.first);
    EXPECT_EQ(items.mid(14), c.last);
  }
}

TEST_F(UserDialogsTest, EditChangesNameAndSexAndKeepsTypeAndLimit) {
  Start({"--users", "1"});
  struct Case {
    const char* storedSex;
    int chosen;            // the sex item the dialog opens with
    const char* savedSex;  // after saving without a new choice
  };
  const Case cases[] = {
      {"male", 0, "male"},
      {"female", 1, "female"},
      {"", -1, ""},    // a user from the lock
      {"女", -1, ""},  // stored in another language
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedSex);
    program->data->ExecuteSQL("delete from ORVO_USERINFO");
    // Type 20 has no name in the type table; the row keeps it all the same.
    Row(300, "N", 2, 20, c.storedSex);
    Click("btnQuery");
    Choose(300);
    QString shownNumber, shownName;
    int shownSex = -2;
    test::ModalAnswer answer([&](QWidget* w) {
      auto* dialog = qobject_cast<TfrmUserEdit*>(w);
      ASSERT_NE(dialog, nullptr);
      shownNumber = dialog->findChild<QLabel*>("lUserName")->text();
      shownName = dialog->findChild<TLabeledEdit*>("eRealName")->text();
      shownSex = dialog->findChild<QComboBox*>("cbbSex")->currentIndex();
      dialog->findChild<TLabeledEdit*>("eRealName")->setText("O'Neil");
      dialog->findChild<QPushButton*>("btnSave")->click();
    });
    Click("btnEdit");
    EXPECT_EQ(shownNumber, "300");
    EXPECT_EQ(shownName, "N");
    EXPECT_EQ(shownSex, c.chosen);
    EXPECT_EQ(UserRow(300), std::string("O'Neil | ") + c.savedSex + " | 20 | 2 | 1");
  }
}

// The database refuses what a dialog saves (a trigger stands for any
// refusal: a unique key of the server, a full disk, a read-only file), or
// another PC deleted the user meanwhile. The dialog says why and stays
// open; nothing is stored, and a second Save after the cause is gone
// stores and closes.
TEST_F(UserDialogsTest, ASaveTheDatabaseRefusesSaysWhyAndKeepsTheDialogOpen) {
  Start({"--users", "1"});
  Row(5, "Li", 0);
  Click("btnQuery");
  const struct {
    const char* what;
    const char* button;
    const char* refusal;  // what makes the database refuse
    QString said;
    std::string after;    // the row of user 6 (add) or 5 (edit) once refused
  } cases[] = {
      {"add refused", "btnAdd",
       "create trigger refuse before insert on ORVO_USERINFO begin select raise(abort, 'no room left'); end",
       "the user was not saved: ", "none"},
      {"edit refused", "btnEdit",
       "create trigger refuse before update on ORVO_USERINFO begin select raise(abort, 'no room left'); end",
       "the user was not saved: ", "Li |  | 1 | 0 | 1"},
      {"edit of a user deleted elsewhere", "btnEdit", "delete from ORVO_USERINFO where userName=5", "No user",
       "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool adding = std::string(c.button) == "btnAdd";
    if (!adding) Choose(5);
    bool stayedOpen = false;
    std::string refused;
    test::NoticeLog log;
    test::ModalAnswer answer([&](QWidget* dialog) {
      dialog->findChild<TLabeledEdit*>("eRealName")->setText("O'Neil");
      program->data->ADOConn().Execute(c.refusal);
      dialog->findChild<QPushButton*>("btnSave")->click();
      stayedOpen = dialog->isVisible();
      refused = UserRow(adding ? 6 : 5);
      program->data->ADOConn().Execute("drop trigger if exists refuse");
      if (adding) {
        dialog->findChild<QPushButton*>("btnSave")->click();
        EXPECT_FALSE(dialog->isVisible()) << "saved once the database takes it";
      }
    });
    window->findChild<QPushButton*>(c.button)->click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(log.Messages().size(), 1);
    EXPECT_TRUE(log.Messages()[0].startsWith(c.said)) << log.Messages()[0].toStdString();
    if (c.said != "No user") {
      EXPECT_TRUE(log.Messages()[0].contains("no room left"));
    }
    EXPECT_EQ(refused, c.after);
    if (adding) {
      EXPECT_EQ(UserRow(6), "O'Neil |  | 1 | 0 | 1");
    }
  }
}

}  // namespace
}  // namespace orvo
