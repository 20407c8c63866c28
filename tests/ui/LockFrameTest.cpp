// The lock-operation frame: its final steps run on every way out, before an
// error is shown, and it reports whether the operation's link opened.
#include "app/ui/LockFrame.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/store/LockGate.h"
#include "app/store/Settings.h"
#include "tests/support/LinkStateLog.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/QtApp.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedLock.h"

namespace orvo {
namespace {

// Every operation holds its program folder; each test has a folder of its
// own, apart from other test programs running at the same time.
class LockFrameTest : public ::testing::Test {
 protected:
  test::ProgramFolder folder;
};

TEST_F(LockFrameTest, FinalStepsRunBeforeTheErrorIsShown) {
  test::QtApp();
  test::ScriptedLockInGate gate;
  test::NoticeLog notices;
  QStringList steps;
  const TLinkStateProc before = SubscribeLinkState([&](bool connected) {
    steps << QString("link %1, cursor %2, %3 shown")
                 .arg(connected ? "up" : "down")
                 .arg(QApplication::overrideCursor() ? "busy" : "normal")
                 .arg(notices.Messages().size());
  });
  RunHandler([&] {
    TLockFrame frame;
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    TLinkSession link;
    throw std::runtime_error("xml/x5.xml is missing");
  });
  SubscribeLinkState(before);
  EXPECT_EQ(steps, QStringList{"link up, cursor normal, 0 shown"});
  EXPECT_EQ(notices.Messages(), QStringList{"xml/x5.xml is missing"});
  EXPECT_FALSE(LockGate().Busy());
}

TEST_F(LockFrameTest, ReportsWhetherTheLastLinkOfTheOperationOpened) {
  test::QtApp();
  test::ScriptedLockInGate gate;
  struct Case {
    const char* what;
    std::vector<bool> links;  // whether each link of the operation opens
    bool reported;
  };
  const Case cases[] = {
      {"no link asked for", {}, true},
      {"the lock answered", {true}, true},
      {"the lock off", {false}, false},
      {"off, then on again", {false, true}, true},
      {"on, then off", {true, false}, false},
  };
  TestLink(CurrentLink());  // a link before the operation does not count
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> states;
    {
      const test::LinkStateLog log(states);
      TLockFrame frame;
      for (const bool opens : c.links) {
        gate.Lock().answers = opens;
        TestLink(CurrentLink());
      }
    }
    EXPECT_EQ(states, std::vector<bool>{c.reported});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // A quiet frame tells nobody; one of a window that stores what the link
  // opened with does that before the channel hears it; without a listener
  // the frame only restores the cursor.
  std::vector<bool> states;
  std::vector<std::string> order;
  {
    const test::LinkStateLog log(states);
    { TLockFrame frame(TLinkReport::Quiet); }
    EXPECT_TRUE(states.empty());
    const TLinkStateProc before = SubscribeLinkState([&](bool) { order.push_back("told"); });
    { TLockFrame frame(TLinkReport::Told, [&] { order.push_back("stored"); }); }
    SubscribeLinkState(before);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"stored", "told"}));
  { TLockFrame frame; }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace orvo
