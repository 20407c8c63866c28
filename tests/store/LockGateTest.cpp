// The lock gate: one operation at a time holds the link, which is closed on
// every way out; the gate remembers whether the last link opened.
#include "app/store/LockGate.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/store/Settings.h"
#include "tests/support/ScriptedLock.h"

namespace orvo {
namespace {

using Log = std::vector<std::string>;

TEST(LockGateTest, ASecondOperationIsRefusedWhileOneHoldsTheLink) {
  test::ScriptedLockInGate gate;
  {
    TLinkSession first;
    EXPECT_TRUE(LockGate().Busy());
    EXPECT_THROW(TLinkSession second, TLockGateBusy);
    EXPECT_THROW(TestLink(CurrentLink()), TLockGateBusy);
    EXPECT_THROW(LockGate().Replace(nullptr), TLockGateBusy);
    EXPECT_TRUE(first.Connected());
  }
  EXPECT_FALSE(LockGate().Busy());
  // The refused sessions neither opened nor closed the link.
  EXPECT_EQ(gate.Lock().log, (Log{"open 1 19200 1", "close"}));
  EXPECT_TRUE(TestLink(CurrentLink()));
}

TEST(LockGateTest, TheLinkClosesOnEveryWayOut) {
  test::ScriptedLockInGate gate;
  gate.Lock().recordBlocks = {{0, {}, "xml/x5.xml cannot be saved"}};
  try {
    TLinkSession link({3, 38400, 7});
    link.ReadRecord(5);
    FAIL() << "the library's error did not come through";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "xml/x5.xml cannot be saved");
  }
  EXPECT_EQ(gate.Lock().log, (Log{"open 3 38400 7", "read records 7 from 5", "close"}));
  EXPECT_FALSE(LockGate().Busy());
}

TEST(LockGateTest, ALinkThatDoesNotOpenTakesNoCommandAndIsRemembered) {
  test::ScriptedLockInGate gate;
  LockGate().ForgetLinkState();
  EXPECT_EQ(LockGate().LinkState(), std::nullopt);
  gate.Lock().answers = false;
  {
    TLinkSession link;
    EXPECT_FALSE(link.Connected());
    EXPECT_THROW(link.ReadRecord(0), std::logic_error);
  }
  EXPECT_EQ(LockGate().LinkState(), false);
  EXPECT_EQ(gate.Lock().log, (Log{"open 1 19200 1", "close"}));

  gate.Lock().answers = true;
  EXPECT_TRUE(TestLink(CurrentLink()));
  EXPECT_EQ(LockGate().LinkState(), true);
}

}  // namespace
}  // namespace orvo
