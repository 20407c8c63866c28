// Deleting a user: the row and the lock's registration in one transaction
// that only the lock's confirmation commits, and the rule that keeps the
// last administrator.
#include <gtest/gtest.h>

#include "app/store/LockGate.h"
#include "tests/store/UserTables.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

class UserDeleteTest : public test::UserStoreTest {
 protected:
  Strings UserNumbers() const { return Rows("select userName from ORVO_USERINFO order by userName"); }
};

TEST_P(UserDeleteTest, TheLocksConfirmationDeletesExactlyThatUserThere) {
  // 44 is 300 cut to eight bits. The lock is told the number it gave: with
  // shifted numbers, stored 300 is its 299.
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "shifted" : "not shifted");
    ASSERT_TRUE(data->ExecuteSQL("delete from ORVO_USERINFO"));
    Row(44, "a", 0);
    Row(300, "b", 0, true, 7);
    Row(556, "c", 0);
    ShiftUserNumbers = shift;
    Lock().deleteRegAnswers = {kStatusSuccess};
    Lock().deleteRegRequests.clear();
    Lock().log.clear();
    TUser u;
    u.userName = 300;
    u.userType = 7;
    EXPECT_EQ(u.DeleteUser(), kStatusSuccess);
    EXPECT_EQ(UserNumbers(), (Strings{"44", "556"}));
    const std::uint16_t lockNumber = shift ? 299 : 300;
    EXPECT_EQ(Lock().deleteRegRequests, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{lockNumber, 7}}));
    EXPECT_EQ(Lock().log, (Strings{"open 1 19200 1", "delete user 1 " + std::to_string(lockNumber) + " 7", "close"}));
  }
}

TEST_P(UserDeleteTest, WithoutTheLocksConfirmationTheRowStays) {
  struct Case {
    const char* what;
    bool answers;
    bool rowKept;  // the database refuses to delete the row
    DeviceStatus status;
    Strings log;
  };
  const Case cases[] = {
      {"the lock refuses", true, false, kStatusNoUser, {"open 1 19200 1", "delete user 1 8 2", "close"}},
      {"the lock is off", false, false, kStatusConnectionFailed, {"open 1 19200 1", "close"}},
      {"the row cannot go", true, true, kStatusFail, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(data->ExecuteSQL("delete from ORVO_USERINFO"));
    Row(8, "O'Neil", 1);
    Allow("keep_rows", "ORVO_USERINFO");
    if (c.rowKept) Refuse("keep_rows", "delete", "ORVO_USERINFO", "1 = 1", "kept");
    Lock().answers = c.answers;
    Lock().deleteRegAnswers = {kStatusNoUser};
    Lock().log.clear();
    TUser u;
    u.userName = 8;
    u.userType = 2;
    EXPECT_EQ(u.DeleteUser(), c.status);
    EXPECT_EQ(UserNumbers(), Strings{"8"});
    EXPECT_EQ(Lock().log, c.log);
    EXPECT_FALSE(data->ADOConn().InTransaction());
    EXPECT_FALSE(LockGate().Busy());
  }
}

// Users the table holds beside the one to delete, and whether the lock's
// first block lists them.
struct Other {
  int userName;
  int limited;
  bool listed;
};

struct RuleCase {
  const char* what;
  int limited;  // of the user to delete, 10; -1: no row
  std::vector<Other> others;
  bool allowed;
  bool reachable = true;
  DeviceStatus firstBlock = kStatusSuccess;
  DeviceStatus secondBlock = kStatusSuccess;
};

TEST_P(UserDeleteTest, TheLastAdministratorStays) {
  const RuleCase cases[] = {
      {"a senior administrator, always", 2, {{11, 2, true}}, true},
      {"an administrator beside another", 1, {{11, 1, true}}, true},
      {"an administrator beside ordinary users", 1, {{11, 0, true}, {12, 0, false}}, true},
      {"an administrator beside a senior one only", 1, {{11, 2, true}}, false},
      {"an ordinary user beside a senior administrator only", 0, {{11, 2, true}}, false},
      {"an ordinary user beside an administrator", 0, {{11, 1, true}, {12, 2, true}}, true},
      {"the other administrator gone from the lock", 1, {{11, 1, false}, {12, 2, true}}, false},
      {"the other administrators all gone from the lock", 1, {{11, 1, false}, {12, 2, false}}, true},
      {"a user number without a row counts as ordinary", -1, {{11, 2, true}}, false},
      {"the lock unreachable", 1, {{11, 2, true}}, true, false},
      {"the first block refused", 1, {{11, 2, true}}, true, true, kStatusIdNotUsed},
      {"the second block's answer does not count", 1, {{11, 2, true}}, false, true, kStatusSuccess, kStatusTimeout},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(data->ExecuteSQL("delete from ORVO_USERINFO"));
    std::vector<test::UserValues> listed;
    if (c.limited >= 0) {
      Row(10, "to go", c.limited);
      listed.push_back({"10", std::to_string(c.limited), "1"});
    }
    for (const Other& o : c.others) {
      Row(o.userName, "other", o.limited);
      if (o.listed) listed.push_back({std::to_string(o.userName), std::to_string(o.limited), "1"});
    }
    Lock().answers = c.reachable;
    ScriptUserBlocks({{c.firstBlock, listed}, {c.secondBlock}});
    EXPECT_EQ(TUser().CanDeleteUser(10), c.allowed);
    if (c.reachable && c.firstBlock == kStatusSuccess) {
      EXPECT_EQ(Lock().userRequests, (std::vector<std::uint16_t>{0, 50}));
    }
    EXPECT_FALSE(LockGate().Busy());
  }
}

TEST_P(UserDeleteTest, TheRuleRenewsTheMarksOfLimitedUsersFromTheLock) {
  Row(1, "admin gone", 1);
  Row(2, "senior here", 2);
  Row(3, "ordinary gone", 0);
  ScriptUserBlocks({{0, {{"2", "2", "4"}, {"60", "1", "5"}}}, {0, {{"61", "0", "6"}}}});
  TUser().CanDeleteUser(3);
  // Limited users the lock did not list lose their mark; ordinary ones
  // keep theirs; users of both blocks the table lacked are added.
  EXPECT_EQ(Present(), (Strings{"2", "3", "60", "61"}));
  EXPECT_EQ(Users().back(), "5 | 61 | N |  | 0 |  | 1 | 6 | 0");
}

ORVO_ON_BOTH_ENGINES(UserDeleteTest);

}  // namespace
}  // namespace orvo
