// Every text a window, message or status word shows has an entry in both
// language files. Each scene below opens something of the program with a
// language file open and every lookup recorded; a window joins with one
// line in kScenes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <fstream>
#include <functional>
#include <set>

#include "app/ui/LockRunner.h"
#include "app/ui/Messages.h"
#include "app/ui/widgets/TLabeledEdit.h"
#include "app/windows/UniLanguage.h"
#include "app/main/UniMain.h"
#include "app/windows/UniSystemSetting.h"
#include "app/windows/UniLockRecord.h"
#include "app/windows/UniLockReport.h"
#include "app/windows/UniUserAdd.h"
#include "app/windows/UniUserEdit.h"
#include "app/windows/UniUserManage.h"
#include "app/windows/UniPeriodQuery.h"
#include "app/windows/UniPeriodSetting.h"
#include "app/windows/UniPeriodSetting2.h"
#include "app/windows/UniPeriodSetting3.h"
#include "app/windows/UniUserReport.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/ScriptedLock.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

// Shows a window that the program shows inside the main window or as a
// child, and closes it again.
template <class Window>
void ShowChild() {
  Window w;
  w.show();
  QApplication::processEvents();
}

// Shows a modal dialog and closes it with its close box.
template <class Window>
void ShowDialog() {
  test::ModalAnswer answer(nullptr);
  Window w;
  w.exec();
}

void MainWindowTexts() {
  // Its show tests the link for a second; its texts are those it
  // translates and the status words.
  TfrmMain w;
  TranslateForm(&w);
  w.ShowLinkStatus(true);
  w.ShowLinkStatus(false);
}

void MessageTexts() {
  test::NoticeLog notices;
  for (int status = 0; status <= 255; ++status) ShowStatusMessage(static_cast<std::uint8_t>(status));
  ShowRangeError();
  ShowSuccess();
  ShowConnectedSuccess();
  ShowConnectedFail();
  ShowFail();
  AskYesNo("do you want to continue?");
  ShowNotice("tip", "DB connected fail", "OK");  // the start-up notice's texts
  RunHandler([] { throw 1; });
}

void SystemSettingErrors() {
  test::NoticeLog notices;
  TfrmSystemSetting w;
  w.show();
  w.findChild<QComboBox*>("cbbBaud")->setCurrentIndex(-1);
  w.findChild<QPushButton*>("btnSetPort")->click();  // no baud rate: the error's text
}

// The two questions before the lock is cleared: with records never
// downloaded, and with none at stake.
void LockRecordClearQuestions() {
  test::NoticeLog notices;
  TfrmLockRecord w;
  w.show();
  auto* clear = w.findChild<QPushButton*>("btnClearRecord");
  test::SetLockNext(0);
  clear->click();
  test::SetLockNext(1000);
  clear->click();
}

// The User Manage window and what its handlers say: a download, the last
// administrator kept, the lock's refusal of a delete, Clear DB.
void UserManageTexts() {
  test::NoticeLog notices;
  TfrmUserManage w;
  w.show();
  auto click = [&w](const char* button) { w.findChild<QPushButton*>(button)->click(); };
  click("btnDownload");  // the simulated lock has no users
  Data().ExecuteSQL(
      "insert into ORVO_USERINFO(userId,userName,realName,thetime,userType,limited) "
      "values(1,1,'N',1,1,0),(2,2,'N',1,1,2)");
  click("btnQuery");
  test::ScriptedLockInGate gate;
  gate.Lock().userBlocks = {{0, {{"2", "2", "1"}}}, {0}, {0}, {0}};
  click("btnDelete");  // user 1 beside a senior administrator only
  Data().qryUser.SetCurrentRow(1);
  gate.Lock().deleteRegAnswers = {kStatusNoUser};
  click("btnDelete");  // the lock does not know user 2
  click("btnClear");
}

// The Add User dialog, saving a number the table holds.
void UserAddTexts() {
  Data().ExecuteSQL("insert into ORVO_USERINFO(userId,userName,realName,thetime,userType,limited) "
                    "values(7,7,'N',1,1,0)");
  test::NoticeLog notices;
  test::ModalAnswer answer([](QWidget* dialog) {
    dialog->findChild<QSpinBox*>("eUserid")->setValue(7);
    dialog->findChild<QPushButton*>("btnSave")->click();
  });
  TfrmUserAdd w;
  w.exec();
}

// A download stopped after its first id: the progress texts.
void PeriodQueryTexts() {
  test::NoticeLog notices;
  TfrmPeriodQuery w;
  w.show();
  w.findChild<QSpinBox*>("eMinNo")->setValue(1);
  w.findChild<QSpinBox*>("eMaxNo")->setValue(3);
  QTimer stopper;
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    if (AnyLockRunActive()) w.findChild<QPushButton*>("btnStop")->click();
  });
  stopper.start(5);
  w.findChild<QPushButton*>("btnQuery")->click();
}

// Marking a user the lock does not know and writing to it: the marks and
// the batch write's outcome.
void PeriodSettingTexts() {
  Data().ExecuteSQL("insert into ORVO_PERIOD(userId) values(5)");
  test::NoticeLog notices;
  TfrmPeriodSetting w;
  w.show();
  w.findChild<QPushButton*>("btnSelect")->click();
  w.findChild<QPushButton*>("btnSetting")->click();
}

// The Lock Report window with a list, its Clear DB question, and the
// notices of records stored after the list was shown.
void LockReportTexts() {
  Data().ExecuteSQL("insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
                    "values(1,1,datetime('now','localtime','-1 hour'),1)");
  test::NoticeLog notices(true);
  TfrmLockReport w;
  w.show();
  w.findChild<QPushButton*>("btnQuery")->click();
  Data().ExecuteSQL("insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
                    "values(2,1,datetime('now','localtime','-30 minutes'),1)");
  w.findChild<QPushButton*>("btnClear")->click();
  // One stored late under the list's rows, as on a server: nothing goes.
  Data().ExecuteSQL("insert into ORVO_BACKUPRECORD(rowid,recordNo,userId,opTime,openType) "
                    "values(0,3,1,datetime('now','localtime','-20 minutes'),1)");
  w.findChild<QPushButton*>("btnClear")->click();
}

// The Lock Report's chart with rows, an empty one, and a picture that
// cannot be written.
void LockReportChartTexts() {
  Data().ExecuteSQL("insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
                    "values(1,1,datetime('now','localtime','-1 hour'),99)");
  test::NoticeLog notices;
  TfrmLockReport w;
  w.show();
  w.findChild<QPushButton*>("btnChart")->click();
  w.findChild<QPushButton*>("btnQuery")->click();
  QApplication::processEvents();
  test::ModalAnswer answer([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("/proc/version/chart.png");
    static_cast<QDialog*>(dialog)->accept();
  });
  w.findChild<QPushButton*>("btnSavePng")->click();
}

// The User Report window, its numbers out of range, and the question
// before a user is deleted.
void UserReportTexts() {
  Data().ExecuteSQL("insert into ORVO_USERINFO(userId,userName,realName,thetime,userType,limited) "
                    "values(3,3,'Li',1,1,0)");
  test::NoticeLog notices;
  TfrmUserReport w;
  w.show();
  auto* id = w.findChild<TLabeledEdit*>("eUserid");
  id->setText("123456789012345678901234567890");
  w.findChild<QPushButton*>("btnQuery")->click();
  id->setText("");
  w.findChild<QPushButton*>("btnQuery")->click();
  w.findChild<QPushButton*>("btnDelete")->click();
}

// The User Edit dialog when the database refuses the change.
void UserEditRefusedTexts() {
  Data().ExecuteSQL("insert into ORVO_USERINFO(userId,userName,realName,thetime,userType,limited) "
                    "values(4,4,'Li',1,1,0)");
  Data().ADOConn().Execute("create trigger refuse before update on ORVO_USERINFO "
                           "begin select raise(abort, 'refused'); end");
  test::NoticeLog notices;
  test::ModalAnswer answer([](QWidget* dialog) { dialog->findChild<QPushButton*>("btnSave")->click(); });
  TfrmUserEdit w;
  w.UserName = 4;
  w.exec();
  Data().ADOConn().Execute("drop trigger refuse");
}

struct Scene {
  const char* name;
  std::function<void()> show;
};

const Scene kScenes[] = {
    {"main window", MainWindowTexts},
    {"messages", MessageTexts},
    {"System Setting", ShowChild<TfrmSystemSetting>},
    {"System Setting errors", SystemSettingErrors},
    {"Language", ShowDialog<TfrmLanguage>},
    {"Lock Record", ShowChild<TfrmLockRecord>},
    {"Lock Record clear questions", LockRecordClearQuestions},
    {"User Manage", UserManageTexts},
    {"Add User", UserAddTexts},
    {"User Edit", ShowDialog<TfrmUserEdit>},
    {"User Edit refused", UserEditRefusedTexts},
    {"Period Query", PeriodQueryTexts},
    {"Period Setting", PeriodSettingTexts},
    {"Period Setting 2", ShowDialog<TfrmPeriodSetting2>},
    {"Period Setting 3", ShowChild<TfrmPeriodSetting3>},
    {"Lock Report", LockReportTexts},
    {"Lock Report chart", LockReportChartTexts},
    {"User Report", UserReportTexts},
};

TEST(LanguageFilesTest, EveryTextShownHasAnEntryInBothFiles) {
  test::LockedProgram program({"--records", "1"});
  const IniFile chs(test::SourceDataDir() / "CHS.ini");
  const IniFile eng(test::SourceDataDir() / "ENG.ini");
  OpenLanguageFile(0);

  for (const Scene& scene : kScenes) {
    std::set<QString> keys;
    SetLookupObserver([&](const QString& key) { keys.insert(key); });
    scene.show();
    SetLookupObserver(nullptr);
    EXPECT_FALSE(keys.empty()) << scene.name;
    for (const QString& key : keys) {
      EXPECT_TRUE(chs.HasKey("package", key.toStdString())) << scene.name << ": CHS.ini lacks " << key;
      EXPECT_TRUE(eng.HasKey("package", key.toStdString())) << scene.name << ": ENG.ini lacks " << key;
    }
  }
}

TEST(LanguageFilesTest, TheFilesHoldTheSameKeysAndNoEmptyValue) {
  // Both files list every key once; a key in one and not the other would
  // show an untranslated text in that language.
  auto keysOf = [](const char* file) {
    std::ifstream in(test::SourceDataDir() / file);
    std::set<std::string> keys;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == ';' || line[0] == '[') continue;
      const auto eq = line.find('=');
      EXPECT_NE(eq, std::string::npos) << file << ": " << line;
      EXPECT_LT(eq + 1, line.size()) << file << ": empty value in " << line;
      std::string key = line.substr(0, eq);
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(keys.insert(key).second) << file << ": " << key << " twice";
    }
    return keys;
  };
  EXPECT_EQ(keysOf("CHS.ini"), keysOf("ENG.ini"));
}

TEST(LanguageWindowTest, OkWritesTheChosenPosition) {
  test::LockedProgram program({"--records", "1"});
  TfrmLanguage w;
  test::ModalAnswer answer([](QWidget* dialog) {
    dialog->findChild<QComboBox*>("cbbLanguage")->setCurrentIndex(1);
    dialog->findChild<QPushButton*>("btnOK")->click();
  });
  w.exec();
  EXPECT_TRUE(w.Chosen);
  EXPECT_EQ(ConfigFile->ReadLanguageChoice(), 1);
}

}  // namespace
}  // namespace orvo
