// Each download window inside the main window, against the simulated lock:
// while the download runs, an operator's click on any control of the
// window (even one enabled under it) or of the main window's tool bar acts
// on nothing, none of the main window's commands opens, tests the link or
// closes anything, the main window stays open, and a close of the window
// comes after the download's outcome.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include <functional>

#include "app/main/UniMain.h"
#include "app/ui/LockRunner.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/NoticeLog.h"

namespace orvo {
namespace {

// Short waits, and a lock that answers each block after a moment, so the
// download spans several rounds of the event loop.
constexpr const char* kWaits = "[info]\ns_wokeUp=20\ns_readRecord=40\ns_readUser=40\ns_readPeriod=40\n";

struct DownloadCase {
  const char* name;
  const char* command;  // the main window's command that opens the window
  const char* start;    // the button that starts the download
  std::function<void(QWidget&)> prepare;
  QStringList outcome;
};

void PrintTo(const DownloadCase& c, std::ostream* out) { *out << c.name; }

bool InList(const QWidget& widget) {
  for (const QWidget* w = &widget; w; w = w->parentWidget())
    if (w->inherits("QAbstractItemView")) return true;
  return false;
}

// What the operator's input reached while the download ran.
struct DuringRun {
  bool seen = false;
  QStringList enabledControls;   // controls not greyed, Stop apart
  QStringList controlsThatActed; // clicked although the operation ran
  QStringList commandsThatActed; // tool bar buttons that triggered
  bool subWindowClosed = true;
  bool mainClosed = true;
  QString linkPanel;
};

class LockRunWindowsTest : public ::testing::TestWithParam<DownloadCase> {
 protected:
  LockRunWindowsTest() : program({"--records", "90", "--users", "40"}) { program.folder.WriteFile("QXData.ini", kWaits); }

  // Every control of the window: greyed, and a click on it, made possible
  // by enabling it again, reaches nothing.
  static void TryEveryControl(QWidget& window, DuringRun& seen) {
    for (QWidget* w : window.findChildren<QWidget*>()) {
      const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
      // The lists only show; Stop is the one control meant to act.
      if (!control || w->objectName() == "btnStop" || InList(*w)) continue;
      if (w->isEnabled() && !w->parentWidget()->inherits("QAbstractSpinBox")) seen.enabledControls << QString("%1 %2").arg(w->metaObject()->className(), w->objectName());
      auto* button = qobject_cast<QAbstractButton*>(w);
      if (!button) continue;
      const bool wasEnabled = button->isEnabled();
      button->setEnabled(true);
      bool acted = false;
      const auto c = QObject::connect(button, &QAbstractButton::clicked, [&] { acted = true; });
      QTest::mouseClick(button, Qt::LeftButton);
      QObject::disconnect(c);
      button->setEnabled(wasEnabled);
      if (acted) seen.controlsThatActed << button->objectName();
    }
  }

  // Every command of the main window: its tool bar button clicked, then the
  // command itself triggered (a menu item or a program path the tool bar
  // does not stop).
  static void TryEveryCommand(TfrmMain& main, DuringRun& seen) {
    auto* bar = main.findChild<QToolBar*>("ToolBar1");
    for (QAction* a : main.findChildren<QAction*>()) {
      if (a->objectName().isEmpty() || a->isSeparator()) continue;
      if (QWidget* button = bar->widgetForAction(a); button && button->isVisible()) {
        bool acted = false;
        const auto c = QObject::connect(a, &QAction::triggered, [&] { acted = true; });
        QTest::mouseClick(button, Qt::LeftButton);
        QObject::disconnect(c);
        if (acted) seen.commandsThatActed << a->objectName();
      }
      a->trigger();
    }
  }

  test::LockedProgram program;
};

TEST_P(LockRunWindowsTest, NothingElseActsWhileTheDownloadRunsAndACloseComesAfterItsOutcome) {
  const DownloadCase& c = GetParam();
  TfrmMain main;
  main.show();
  main.findChild<QAction*>(c.command)->trigger();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QMdiSubWindow* sub = main.MdiArea()->currentSubWindow();
  ASSERT_NE(sub, nullptr);
  QPointer<QWidget> window = sub->widget();
  c.prepare(*window);
  const QString linkPanel = main.PanelText(0);

  DuringRun seen;
  QTimer during;
  during.setInterval(1);
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (!AnyLockRunActive() || seen.seen) return;
    seen.seen = true;
    during.stop();
    TryEveryControl(*window, seen);
    TryEveryCommand(main, seen);
    seen.mainClosed = main.close();
    seen.subWindowClosed = sub->close();
    seen.linkPanel = main.PanelText(0);
  });
  during.start();
  QStringList notices;
  {
    test::NoticeLog log;
    window->findChild<QAbstractButton*>(c.start)->click();
    notices = log.Messages();
  }

  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.enabledControls, QStringList{});
  EXPECT_EQ(seen.controlsThatActed, QStringList{});
  EXPECT_EQ(seen.commandsThatActed, QStringList{});
  EXPECT_FALSE(seen.mainClosed);
  EXPECT_FALSE(seen.subWindowClosed);
  EXPECT_EQ(seen.linkPanel, linkPanel) << "the link was not tested under the download";
  // One outcome: the download ran to its end, alone.
  EXPECT_EQ(notices, c.outcome);
  ASSERT_FALSE(window.isNull()) << "the window stays until the outcome was shown";
  EXPECT_EQ(main.MdiArea()->subWindowList().size(), 1);

  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "the close asked for during the download came after it";
  EXPECT_TRUE(main.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    EachDownload, LockRunWindowsTest,
    ::testing::Values(
        DownloadCase{"LockRecord", "btnLockRecord", "btnDownload",
                     [](QWidget& w) { w.findChild<QRadioButton*>("rbAll")->click(); }, {"success"}},
        DownloadCase{"UserManage", "btnUserInfo", "btnDownload", [](QWidget&) {}, {"success"}},
        DownloadCase{"PeriodQuery", "btnPeriod", "btnQuery",
                     [](QWidget& w) {
                       w.findChild<QSpinBox*>("eMinNo")->setValue(1);
                       w.findChild<QSpinBox*>("eMaxNo")->setValue(40);
                     },
                     {"Success"}}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
