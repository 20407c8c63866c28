#pragma once
// The user windows' tests: a running program's surroundings with the
// simulated lock, the User Manage window on them, and the user table and
// the window's list read back. Header only.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>

#include <memory>
#include <string>
#include <vector>

#include "app/windows/UniUserManage.h"
#include "tests/support/LinkStateLog.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/NoticeLog.h"

namespace orvo::test {

using Strings = std::vector<std::string>;

// Short waits: the simulated lock answers at once. A delete is two
// commands a test sends once or twice: its wait leaves room for a machine
// busy with other tests.
constexpr const char* kFastWaits = "[info]\ns_wokeUp=20\ns_readUserInfo=20\ns_deleteReg=150\n";

class UserWindowTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> simArgs) {
    program = std::make_unique<LockedProgram>(std::move(simArgs));
    program->folder.WriteFile("QXData.ini", kFastWaits);
    window = std::make_unique<TfrmUserManage>();
    window->show();
  }

  template <class Control = QPushButton>
  Control* Find(const char* name) const {
    auto* c = window->findChild<Control*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  // Clicks a button and returns the notices it showed ("?" before a
  // question, answered as given).
  QStringList Click(const char* button, bool answerYes = false) {
    NoticeLog notices(answerYes);
    Find(button)->click();
    return notices.Messages();
  }

  QStringList Download(int records) {
    Find<QSpinBox>("eRecords")->setValue(records);
    return Click("btnDownload");
  }

  // The user numbers of the list, in its order.
  Strings Listed() const {
    db::Query& q = program->data->qryUser;
    Strings numbers;
    if (!q.IsOpen()) return numbers;
    for (std::int64_t r = 0; r < q.RowCount(); ++r) numbers.push_back(q.At(r, q.FindColumn("userName")).AsText());
    return numbers;
  }

  Strings Rows(const std::string& sql) const {
    const auto q = program->data->NewQuery();
    program->data->OpenQuery(sql, *q);
    Strings rows;
    for (std::int64_t r = 0; r < q->RowCount(); ++r) rows.push_back(q->At(r, 0).AsText());
    return rows;
  }
  Strings Stored() const { return Rows("select userName from ORVO_USERINFO order by userName"); }

  // Makes the list's row of a user number the current one, as a click in
  // the grid does.
  void Choose(int userName) {
    db::Query& q = program->data->qryUser;
    for (std::int64_t r = 0; r < q.RowCount(); ++r) {
      if (q.At(r, q.FindColumn("userName")).AsInteger() == userName) {
        q.SetCurrentRow(r);
        return;
      }
    }
    ADD_FAILURE() << "user " << userName << " is not listed";
  }

  // A present user written directly; its row number is its user number.
  void Row(int userName, const char* name, int limited, int type = 1, const char* sex = "") {
    ASSERT_TRUE(program->data->ExecuteSQL(
        "insert into ORVO_USERINFO(userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited) "
        "values(" + std::to_string(userName) + "," + std::to_string(userName) + "," + QuoteText(name) + "," +
        QuoteText(sex) + ",0,'',1," + std::to_string(type) + "," + std::to_string(limited) + ")"));
  }

  bool Enabled(const char* name) const { return Find(name)->isEnabled(); }

  std::unique_ptr<LockedProgram> program;
  std::unique_ptr<TfrmUserManage> window;
  std::vector<bool> linkStates;
  test::LinkStateLog linkLog{linkStates};  // in place of the main window
};

}  // namespace orvo::test
