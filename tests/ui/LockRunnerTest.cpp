// The runner of a window's lock operations, over a plain window with a
// control of each kind: while an operation runs, an operator's clicks and
// keys reach only Stop, the list and windows opened by the operation, even
// where a control was enabled again under it; Stop and a close are taken
// between blocks; the window's controls come back as they were; a close
// comes after the outcome.
#include "app/ui/LockRunner.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <stdexcept>

#include "tests/support/QtApp.h"

namespace orvo {
namespace {

// A window with what the download windows have: a start and another button,
// an input field, a spin box, a list, a Stop, a progress line and bar.
struct TestWindow {
  TestWindow() {
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{start, other, edit, spin, list, stop, line, bar})
      layout->addWidget(w);
    QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
    window.show();
  }

  QApplication& app = test::QtApp();  // before any widget
  QWidget window;
  QPushButton* start = new QPushButton("start");
  QPushButton* other = new QPushButton("other");
  QLineEdit* edit = new QLineEdit;
  QSpinBox* spin = new QSpinBox;
  QTableView* list = new QTableView;
  QPushButton* stop = new QPushButton("stop");
  QLabel* line = new QLabel;
  QProgressBar* bar = new QProgressBar;
  int otherClicks = 0;
};

// Runs blocks of work (each a Step) until stopped or count blocks are done;
// during is called once in the first block. Returns the blocks done.
int RunBlocks(TLockRunner& run, int count, const std::function<void()>& during,
              const TOutcomeNotice& notice = {}) {
  int blocks = 0;
  const bool ran = run.Run([&](TLockFrame&) {
    for (; blocks < count; ++blocks) {
      if (blocks == 0) during();
      if (!run.Step(QString("block %1").arg(blocks), blocks, count)) break;
    }
    return notice;
  });
  EXPECT_TRUE(ran);
  return blocks;
}

TEST(LockRunnerTest, WhileItRunsOnlyStopAndTheListTakeTheOperatorsInput) {
  TestWindow t;
  TLockRunner run(t.window, {t.stop, t.line, t.bar});
  EXPECT_FALSE(t.stop->isEnabled());
  EXPECT_FALSE(t.bar->isVisible());
  t.spin->setEnabled(false);  // the window's own choice, kept

  struct Seen {
    bool greyed = false;
    bool stopOn = false;
    bool barShown = false;
    TRunState state = TRunState::Idle;
    QString edited;
  } seen;
  const int blocks = RunBlocks(run, 1000, [&] {
    seen.greyed = !t.start->isEnabled() && !t.other->isEnabled() && !t.edit->isEnabled();
    seen.stopOn = t.stop->isEnabled();
    seen.barShown = t.bar->isVisible();
    seen.state = run.State();
    // A window that enabled a control again from its data: the operator's
    // input still does not reach it.
    t.other->setEnabled(true);
    t.edit->setEnabled(true);
    QTest::mouseClick(t.other, Qt::LeftButton);
    QTest::keyClick(t.other, Qt::Key_Space);
    QTest::keyClicks(t.edit, "x");
    seen.edited = t.edit->text();
    QTest::mouseClick(t.list->viewport(), Qt::LeftButton);  // the list only shows
    QTest::mouseClick(t.stop, Qt::LeftButton);
  });

  EXPECT_TRUE(seen.greyed);
  EXPECT_TRUE(seen.stopOn);
  EXPECT_TRUE(seen.barShown);
  EXPECT_EQ(seen.state, TRunState::Running);
  EXPECT_EQ(seen.edited, "");
  EXPECT_EQ(t.otherClicks, 0);
  EXPECT_EQ(blocks, 0) << "Stop is taken at the block it was pressed in";
  EXPECT_EQ(run.State(), TRunState::Finished);
  EXPECT_TRUE(run.StopAsked());
  EXPECT_FALSE(AnyLockRunActive());

  // The controls are back as the window had them, and act again.
  EXPECT_TRUE(t.start->isEnabled());
  EXPECT_FALSE(t.spin->isEnabled());
  EXPECT_FALSE(t.stop->isEnabled());
  EXPECT_FALSE(t.bar->isVisible());
  QTest::mouseClick(t.other, Qt::LeftButton);
  EXPECT_EQ(t.otherClicks, 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(LockRunnerTest, ProgressShowsInTheLineAndTheBar) {
  TestWindow t;
  TLockRunner run(t.window, {t.stop, t.line, t.bar});
  EXPECT_EQ(RunBlocks(run, 3, [] {}), 3);
  EXPECT_EQ(t.line->text(), "block 2");
  EXPECT_EQ(t.bar->maximum(), 3);
  EXPECT_EQ(t.bar->value(), 2);
  EXPECT_FALSE(run.StopAsked());
}

TEST(LockRunnerTest, ACloseWaitsForTheOutcomeAndAsksAStopWhereThereIsOne) {
  struct Case {
    const char* name;
    bool hasStop;
    int blocksDone;  // of 5
  };
  for (const Case& c : {Case{"with Stop", true, 0}, Case{"without Stop", false, 5}}) {
    SCOPED_TRACE(c.name);
    TestWindow t;
    auto* owner = new QWidget;
    owner->setAttribute(Qt::WA_DeleteOnClose);
    owner->show();
    QPointer<QWidget> alive(owner);
    TLockRunner run(*owner, {c.hasStop ? t.stop : nullptr});
    bool closedAtOnce = true;
    bool openAtOutcome = false;
    const int blocks = RunBlocks(run, 5, [&] { closedAtOnce = owner->close(); },
                                 [&] { openAtOutcome = alive && alive->isVisible(); });
    EXPECT_FALSE(closedAtOnce);
    EXPECT_TRUE(openAtOutcome);
    EXPECT_EQ(blocks, c.blocksDone);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the window closes once the outcome was shown";
  }
}

TEST(LockRunnerTest, TheMainWindowsCommandsAndCloseDoNotActWhileItRuns) {
  test::QtApp();
  QMainWindow main;
  auto* command = new QAction("command", &main);
  command->setShortcut(Qt::Key_F5);
  main.addAction(command);
  int triggered = 0;
  QObject::connect(command, &QAction::triggered, [&] { ++triggered; });
  auto* child = new QWidget;
  main.setCentralWidget(child);
  main.show();
  QApplication::setActiveWindow(&main);

  TLockRunner run(*child);
  bool mainClosed = true;
  RunBlocks(run, 1, [&] {
    QTest::keyClick(&main, Qt::Key_F5);
    mainClosed = main.close();
  });
  EXPECT_EQ(triggered, 0);
  EXPECT_FALSE(mainClosed);
  EXPECT_TRUE(main.isVisible());
  QTest::keyClick(&main, Qt::Key_F5);
  EXPECT_EQ(triggered, 1) << "the shortcut acts again once the operation is over";
}

TEST(LockRunnerTest, AWindowTheOperationOpensTakesInputAndASecondRunIsRefused) {
  TestWindow t;
  TLockRunner run(t.window);
  TLockRunner otherRun(t.window);
  bool secondRan = false;
  bool refused = false;
  int answered = 0;
  RunBlocks(run, 1, [&] {
    refused = !otherRun.Run([&](TLockFrame&) {
      secondRan = true;
      return TOutcomeNotice{};
    });
    // The operation's question: its buttons take the operator's click.
    QDialog question;
    auto* yes = new QPushButton("yes", &question);
    QObject::connect(yes, &QPushButton::clicked, &question, &QDialog::accept);
    QTimer::singleShot(0, [&] { QTest::mouseClick(yes, Qt::LeftButton); });
    if (question.exec() == QDialog::Accepted) ++answered;
  });
  EXPECT_TRUE(refused);
  EXPECT_FALSE(secondRan);
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(otherRun.State(), TRunState::Idle);
}

TEST(LockRunnerTest, AnErrorInTheWorkGivesTheWindowBack) {
  TestWindow t;
  TLockRunner run(t.window, {t.stop, t.line, t.bar});
  bool activeNow = true;
  run.OnActiveChanged([&](bool active) { activeNow = active; });
  EXPECT_THROW(run.Run([](TLockFrame&) -> TOutcomeNotice { throw std::runtime_error("the block did not come"); }),
               std::runtime_error);
  EXPECT_FALSE(activeNow);
  EXPECT_FALSE(AnyLockRunActive());
  EXPECT_EQ(run.State(), TRunState::Finished);
  EXPECT_TRUE(t.start->isEnabled());
  EXPECT_FALSE(t.stop->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace orvo
