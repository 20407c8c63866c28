// The main window against the simulated lock. Each start tests the link for
// a second, so the starts are few and each looks at much.
#include "app/main/UniMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QSpinBox>

#include "app/ui/widgets/TCaptionPanel.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NoticeLog.h"

namespace orvo {
namespace {

QAction* Button(TfrmMain& w, const char* name) { return w.findChild<QAction*>(name); }

QString ActiveChild(TfrmMain& w) {
  QMdiSubWindow* sub = w.MdiArea()->currentSubWindow();
  return sub && sub->widget() ? sub->widget()->objectName() : QString();
}

int OpenChildren(TfrmMain& w) {
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  int n = 0;
  for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
    if (sub->isVisible()) ++n;
  return n;
}

QString FormName(TfrmMain& w) { return w.findChild<TCaptionPanel*>("pFormName")->Caption(); }

TEST(MainWindowTest, FirstStartWithoutOrvoIni) {
  test::LockedProgram program;
  OpenLanguageFile(0);
  test::NoticeLog notices;
  TfrmMain w;
  w.show();

  EXPECT_EQ(w.PanelText(0), TranslateText("port") + ":COM1; " + TranslateText("baudrate") + ":19200; " +
                                TranslateText("machine id") + ":1; " + TranslateText("connected"));
  EXPECT_EQ(w.PanelText(1), "3418");
  // Whoever looks after the site finds where its files lie.
  EXPECT_TRUE(w.findChild<QStatusBar*>("stbMain")->toolTip().contains(
      QString::fromStdString(program.folder.Path().string())));
  EXPECT_TRUE(Button(w, "btnPeriod")->isVisible());
  EXPECT_FALSE(Button(w, "btnPeriod2")->isVisible());
  EXPECT_TRUE(ShiftUserNumbers);
  EXPECT_EQ(w.windowTitle(), TranslateText("OrvoManage", true));
  ASSERT_EQ(OpenChildren(w), 1);
  EXPECT_EQ(ActiveChild(w), "frmSystemSetting");
  EXPECT_EQ(FormName(w), TranslateText("System Setting", true));
  EXPECT_TRUE(notices.Messages().isEmpty());

  // The lock type codes.
  const QList<QAction*> deviceButtons = {Button(w, "btnUserInfo"), Button(w, "btnLockRecord"),
                                         Button(w, "btnReport"), Button(w, "btnPeriod"),
                                         Button(w, "btnPeriod2")};
  w.ApplyLockType(0);
  for (QAction* b : deviceButtons) EXPECT_FALSE(b->isEnabled()) << b->objectName();
  EXPECT_TRUE(Button(w, "btnSystemSetting")->isEnabled());
  EXPECT_TRUE(Button(w, "btnLanguage")->isEnabled());
  EXPECT_TRUE(Button(w, "btnExitSystem")->isEnabled());
  EXPECT_EQ(w.PanelText(1), "0");

  w.ApplyLockType(3407);
  for (QAction* b : deviceButtons)  // Qt reports a hidden action as disabled
    if (b->isVisible()) {
      EXPECT_TRUE(b->isEnabled()) << b->objectName();
    }
  EXPECT_TRUE(Button(w, "btnPeriod2")->isVisible());
  EXPECT_FALSE(Button(w, "btnPeriod")->isVisible());
  EXPECT_FALSE(ShiftUserNumbers);

  w.ApplyLockType(3429);
  w.ApplyLockType(42);  // a code of the version list: only btnPeriod is hidden
  EXPECT_FALSE(Button(w, "btnPeriod")->isVisible());
  EXPECT_TRUE(Button(w, "btnPeriod2")->isVisible());
  EXPECT_FALSE(ShiftUserNumbers);
  EXPECT_EQ(w.PanelText(1), "42");
  EXPECT_EQ(LockType, 42);

  w.ApplyLockType(3465);
  EXPECT_TRUE(Button(w, "btnPeriod")->isVisible());
  EXPECT_TRUE(Button(w, "btnPeriod")->isEnabled());
  EXPECT_FALSE(Button(w, "btnPeriod2")->isVisible());
  EXPECT_TRUE(ShiftUserNumbers);

  // The child-window rule. The active window's own command does nothing.
  QWidget* setting = w.MdiArea()->currentSubWindow()->widget();
  Button(w, "btnSystemSetting")->trigger();
  EXPECT_EQ(OpenChildren(w), 1);
  EXPECT_EQ(w.MdiArea()->currentSubWindow()->widget(), setting);

  // Another window active (a plain widget stands for one of the record,
  // user, period or report windows): it closes and the new one opens.
  auto* other = new QWidget;
  other->setObjectName("frmLockRecord");
  other->setWindowTitle("Lock Record");
  other->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QWidget> otherAlive = other;
  w.MdiArea()->addSubWindow(other)->showMaximized();
  w.MdiArea()->setActiveSubWindow(w.MdiArea()->subWindowList().last());
  EXPECT_FALSE(w.MayOpenChild("frmLockRecord"));
  EXPECT_TRUE(otherAlive);
  Button(w, "btnSystemSetting")->trigger();
  EXPECT_EQ(OpenChildren(w), 2) << "only the active child closes";
  EXPECT_FALSE(otherAlive);
  EXPECT_EQ(ActiveChild(w), "frmSystemSetting");
  EXPECT_NE(w.MdiArea()->currentSubWindow()->widget(), setting);
  EXPECT_EQ(FormName(w), TranslateText("System Setting", true));

  // Children open and none active (all deactivated while the main window
  // is the active window): they still count. A command closes them all
  // before its window opens; the open window's own command brings it to the
  // front and opens no second one.
  QApplication::setActiveWindow(&w);
  w.MdiArea()->setActiveSubWindow(nullptr);
  ASSERT_EQ(w.MdiArea()->currentSubWindow(), nullptr);
  Button(w, "btnUserInfo")->trigger();
  EXPECT_EQ(OpenChildren(w), 1);
  EXPECT_EQ(ActiveChild(w), "frmUserManage");
  QPointer<QWidget> users = w.MdiArea()->currentSubWindow()->widget();
  w.MdiArea()->setActiveSubWindow(nullptr);
  ASSERT_EQ(w.MdiArea()->currentSubWindow(), nullptr);
  Button(w, "btnUserInfo")->trigger();
  EXPECT_EQ(OpenChildren(w), 1);
  ASSERT_NE(w.MdiArea()->currentSubWindow(), nullptr);
  EXPECT_EQ(w.MdiArea()->currentSubWindow()->widget(), users.data());
  w.MdiArea()->setActiveSubWindow(nullptr);
  Button(w, "btnSystemSetting")->trigger();
  EXPECT_EQ(OpenChildren(w), 1);
  EXPECT_FALSE(users);
  EXPECT_EQ(ActiveChild(w), "frmSystemSetting");

  // Closing stores the lock type in force.
  w.ApplyLockType(3429);
  w.close();
  EXPECT_EQ(ConfigFile->ReadLockType(), 3429);
}

TEST(MainWindowTest, StartWithLockTypeZeroTheLockOffAndNoStatusWords) {
  test::LockedProgram program({"--records", "5"}, "[Sys]\nlock=0\n");
  program.folder.WriteFile("CHS.ini", "[package]\nSystemSetting=System Setting\n");
  OpenLanguageFile(0);
  program.folder.MapPort(2, (program.folder / "no-such-port").string());
  program.sim.SwitchOff();
  test::NoticeLog notices;
  TfrmMain w;
  w.show();
  EXPECT_EQ(w.PanelText(0), "port:COM1; baudrate:19200; machineid:1; un-connected");
  EXPECT_EQ(w.PanelText(1), "0");
  for (const char* name : {"btnUserInfo", "btnLockRecord", "btnReport", "btnPeriod", "btnPeriod2"})
    EXPECT_FALSE(Button(w, name)->isEnabled()) << name;

  // Set Port in the System Setting window reports to the status bar what
  // it stored.
  QWidget* setting = w.MdiArea()->currentSubWindow()->widget();
  setting->findChild<QComboBox*>("cbbPort")->setCurrentIndex(1);
  setting->findChild<QComboBox*>("cbbBaud")->setCurrentText("38400");
  setting->findChild<QSpinBox*>("eDN")->setValue(12);
  setting->findChild<QPushButton*>("btnSetPort")->click();
  EXPECT_EQ(notices.Messages(), QStringList{"connectedfail"});
  EXPECT_EQ(w.PanelText(0), "port:COM2; baudrate:38400; machineid:12; un-connected");

  // The version list reaches the main window.
  auto* versions = setting->findChild<QComboBox*>("cbbVersion");
  versions->setCurrentIndex(1);
  emit versions->activated(1);
  EXPECT_EQ(w.PanelText(1), "13");
  EXPECT_TRUE(Button(w, "btnLockRecord")->isEnabled());
  EXPECT_FALSE(Button(w, "btnPeriod")->isVisible());
}

TEST(MainWindowTest, LanguageCancelledAndChosen) {
  test::LockedProgram program({"--records", "5"}, "[Language]\nchoice=1\n");
  TfrmMain w;
  int starts = 0;
  w.SetStarter([&] {
    ++starts;
    return true;
  });
  w.show();

  // Cancel: nothing written, the program runs on.
  int shownIndex = -2;
  {
    test::ModalAnswer answer([&](QWidget* dialog) {
      shownIndex = dialog->findChild<QComboBox*>("cbbLanguage")->currentIndex();
      dialog->findChild<QPushButton*>("btnCancel")->click();
    });
    Button(w, "btnLanguage")->trigger();
  }
  EXPECT_EQ(shownIndex, 0) << "the list opens on Chinese whatever the language";
  EXPECT_EQ(program.folder.ReadFile("Orvo.ini"), "[Language]\nchoice=1\n");
  EXPECT_EQ(starts, 0);
  EXPECT_TRUE(w.isVisible());

  // OK without a change: written, a new instance started, this one closed.
  {
    test::ModalAnswer answer([&](QWidget* dialog) { dialog->findChild<QPushButton*>("btnOK")->click(); });
    Button(w, "btnLanguage")->trigger();
  }
  EXPECT_EQ(ConfigFile->ReadLanguageChoice(), 0);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(ConfigFile->ReadLockType(), 3418) << "closing stored the lock type";

  // A failed start closes the program all the same.
  TfrmMain second;
  second.SetStarter([] { return false; });
  second.show();
  second.ReStartSys();
  EXPECT_FALSE(second.isVisible());
}

}  // namespace
}  // namespace orvo
