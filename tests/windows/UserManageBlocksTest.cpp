// How the User Manage window's download ends on answers the simulated lock
// does not give: the lock's own statuses with and without users stored, and
// silence. The lock is the scripted lock.
#include <gtest/gtest.h>

#include "tests/support/ScriptedLock.h"
#include "tests/windows/UserWindows.h"

namespace orvo {
namespace {

std::vector<test::UserValues> Users(int first, int count) {
  std::vector<test::UserValues> users;
  for (int i = 0; i < count; ++i) users.push_back({std::to_string(first + i), "0", "1"});
  return users;
}

class UserManageBlocksTest : public test::UserWindowTest {};

TEST_F(UserManageBlocksTest, EveryDownloadEndsWithTheRightOutcome) {
  struct Case {
    const char* what;
    std::vector<test::ScriptedUserBlock> blocks;
    QStringList notices;
    std::size_t listed;
    std::vector<std::uint16_t> requests;
  };
  const std::vector<Case> cases = {
      {"id not in use, no user", {{kStatusIdNotUsed}}, {"no record"}, 0, {0}},
      {"no record, no user", {{kStatusNoRecord}}, {"no record"}, 0, {0}},
      {"an empty lock, asked once", {{0}}, {"success"}, 0, {0}},
      {"the lock's failure at once", {{kStatusFail}}, {"fail"}, 0, {0}},
      {"silence at once", {{kStatusTimeout}}, {"fail"}, 0, {0}},
      {"silence after users", {{0, Users(1, 50)}, {kStatusTimeout}}, {"Timeout"}, 50, {0, 51}},
      {"no record after users", {{0, Users(1, 50)}, {kStatusNoRecord}}, {"success"}, 50, {0, 51}},
      {"id not in use after users", {{0, Users(1, 50)}, {kStatusIdNotUsed}}, {"success"}, 50, {0, 51}},
      // The users behind the failure are not marked present: the notice
      // says the download did not end well, and why.
      {"the lock's failure after users", {{0, Users(1, 50)}, {kStatusFail}}, {"Fail"}, 50, {0, 51}},
      {"no user after users", {{0, Users(1, 50)}, {kStatusNoUser}}, {"No user"}, 50, {0, 51}},
      {"user occupied after two blocks", {{0, Users(1, 50)}, {0, Users(51, 50)}, {kStatusUserOccupied}},
       {"User occupied"}, 100, {0, 51, 101}},
  };
  Start({"--users", "1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program->data->ExecuteSQL("delete from ORVO_USERINFO");
    test::ScriptedLockInGate gate;
    gate.Lock().userBlocks.assign(c.blocks.begin(), c.blocks.end());
    EXPECT_EQ(Download(1000), c.notices);
    EXPECT_EQ(Listed().size(), c.listed);
    EXPECT_EQ(gate.Lock().userRequests, c.requests);
  }
  EXPECT_EQ(linkStates, std::vector<bool>(cases.size(), true));
}

}  // namespace
}  // namespace orvo
