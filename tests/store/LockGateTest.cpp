// The lock gate: one operation at a time holds the link, which is closed on
// every way out; the gate remembers whether the last link opened.
#include "app/store/LockGate.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/store/Settings.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedLock.h"

namespace orvo {
namespace {

using Log = std::vector<std::string>;

// Every operation holds its program folder; each test has a folder of its
// own, apart from other test programs running at the same time.
class LockGateTest : public ::testing::Test {
 protected:
  test::ProgramFolder folder;
};

TEST_F(LockGateTest, ASecondOperationIsRefusedWhileOneHoldsTheLink) {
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

TEST_F(LockGateTest, TheLinkClosesOnEveryWayOut) {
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

TEST_F(LockGateTest, ALinkThatDoesNotOpenTakesNoCommandAndIsRemembered) {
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

// One lock operation per program folder: another process's operation is
// refused before it opens the link (the link test, which keeps nothing in
// the folder, is not); this process's own sessions nest inside
// its operation, and the folder is free again when the operation ends, on
// every way out.
TEST_F(LockGateTest, AnotherProcessOnTheFolderIsRefusedBeforeTheLink) {
  test::ScriptedLockInGate gate;
  {
    const test::OtherProcessHold other;
    EXPECT_THROW(TLinkSession link, TLockInUse);
    EXPECT_THROW(TLockOperation operation, TLockInUse);
    EXPECT_FALSE(LockGate().Busy());
    EXPECT_TRUE(TestLink(CurrentLink())) << "the link test keeps nothing in the folder";
  }
  EXPECT_EQ(gate.Lock().log, (Log{"open 1 19200 1", "close"})) << "only the link test reached the port";

  {
    const TLockOperation operation;
    EXPECT_TRUE(TestLink(CurrentLink()));
    EXPECT_TRUE(TestLink(CurrentLink()));
    EXPECT_THROW(test::OtherProcessHold other, std::runtime_error) << "held between the links";
  }
  try {
    const TLockOperation operation;
    throw std::runtime_error("the operation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_NO_THROW(test::OtherProcessHold other) << "free again";
}

}  // namespace
}  // namespace orvo
