// The lock-operation frame: its final steps run on every way out, before an
// error is shown.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/shell/HandlerFrame.h"
#include "tests/shell/LockedProgram.h"
#include "tests/shell/NoticeLog.h"

namespace orvo {
namespace {

// The callback notes the link state, the cursor and how many notices are shown at the moment it
// runs; the one expected entry shows it ran once, after the wait cursor was put back and before
// the thrown message was shown.
TEST(LockSessionTest, FinalStepsRunBeforeTheErrorIsShown) {
  test::LockedProgram program({"--records", "1"});
  test::NoticeLog notices;
  QStringList steps;
  RunHandler([&] {
    LockSession session([&](bool connected) {
      steps << QString("link %1, cursor %2, %3 shown")
                   .arg(connected ? "up" : "down")
                   .arg(QApplication::overrideCursor() ? "busy" : "normal")
                   .arg(notices.Messages().size());
    });
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // RunHandler takes this error and shows its text as a notice instead of letting it leave, so
    // the test goes on to check both the steps and the notices.
    throw std::runtime_error("xml/x5.xml is missing");
  });
  EXPECT_EQ(steps, QStringList{"link up, cursor normal, 0 shown"});
  EXPECT_EQ(notices.Messages(), QStringList{"xml/x5.xml is missing"});
}

TEST(LockSessionTest, ALockThatDoesNotAnswerIsReportedDown) {
  test::LockedProgram program({"--records", "1"});
  program.sim.SwitchOff();
  std::vector<bool> states;
  {
    // With the lock switched off, the session still tells its procedure once, with false, as it
    // closes, and the wait cursor is gone afterwards.
    LockSession session([&](bool connected) { states.push_back(connected); });
    EXPECT_FALSE(session.Connected());
  }
  EXPECT_EQ(states, std::vector<bool>{false});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Without a procedure to tell, the session only closes.
  { LockSession session(nullptr); }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace orvo
