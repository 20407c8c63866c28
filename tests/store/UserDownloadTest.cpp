// The user download routine over the scripted lock: the marks cleared
// once the lock answers, one link for the whole download, progress after each block, and
// how the blocks end: past the limit, at a block without users, at the
// lock's own answer, or in silence.
#include "app/store/UserDownload.h"

#include <gtest/gtest.h>

#include "app/store/LockGate.h"
#include "tests/store/UserTables.h"

namespace orvo {
namespace {

using test::NumberedUsers;
using test::ScriptedUserBlock;
using Strings = std::vector<std::string>;

class UserDownloadTest : public test::UserStoreTest {};

TEST_P(UserDownloadTest, BlocksComeOverOneLinkWithProgressAfterEach) {
  Row(500, "left the lock", 0);
  Row(7, "O'Neil", 1, false);
  ScriptUserBlocks({{0, NumberedUsers(1, 50)}, {0, NumberedUsers(51, 20)}, {0}});
  Strings progress;
  const TUserDownloadResult r = DownloadUsers(100, [&](const TBlockProgress& p) {
    progress.push_back(std::to_string(p.stored) + " next " + std::to_string(p.next) + (p.last ? " last" : ""));
    EXPECT_TRUE(LockGate().Busy());  // the link is held while the window shows the progress
  });
  EXPECT_EQ(r.status, kStatusSuccess);
  EXPECT_EQ(r.stored, 70);
  EXPECT_EQ(r.blocks, 2);
  EXPECT_EQ(progress, (Strings{"50 next 51", "70 next 71", "70 next 1 last"}));
  EXPECT_EQ(Lock().log, (Strings{"open 1 19200 1", "read users 1 from 0", "read users 1 from 51",
                                 "read users 1 from 71", "close"}));
  // Exactly the users the lock listed are present; a known one keeps its name.
  const Strings present = Present();
  EXPECT_EQ(present.size(), 70u);
  EXPECT_EQ(present.front(), "1");
  EXPECT_EQ(present.back(), "70");
  EXPECT_EQ(Rows("select realName from ORVO_USERINFO where userName=7"), Strings{"O'Neil"});
  EXPECT_EQ(Rows("select thetime from ORVO_USERINFO where userName=500"), Strings{"0"});
}

TEST_P(UserDownloadTest, EveryDownloadEndsWithTheRightOutcome) {
  struct Case {
    const char* what;
    std::uint16_t limit;
    std::vector<ScriptedUserBlock> blocks;
    DeviceStatus status;
    int stored;
    std::vector<std::uint16_t> requests;
  };
  const Case cases[] = {
      // More users than the limit: the one past it is stored, then no more.
      {"230 users, limit 100", 100,
       {{0, NumberedUsers(1, 50)}, {0, NumberedUsers(51, 50)}, {0, NumberedUsers(101, 50)}},
       kStatusSuccess, 101, {0, 51, 101}},
      // Every user, however many blocks they take.
      {"230 users, limit 1000", 1000,
       {{0, NumberedUsers(1, 50)}, {0, NumberedUsers(51, 50)}, {0, NumberedUsers(101, 50)},
        {0, NumberedUsers(151, 50)}, {0, NumberedUsers(201, 30)}, {0}},
       kStatusSuccess, 230, {0, 51, 101, 151, 201, 231}},
      // A lock without users is asked once.
      {"no user, success", 100, {{0}}, kStatusSuccess, 0, {0}},
      {"no user, id not in use", 100, {{kStatusIdNotUsed}}, kStatusIdNotUsed, 0, {0}},
      {"no user, no record", 100, {{kStatusNoRecord}}, kStatusNoRecord, 0, {0}},
      {"the lock's own answer after users", 100, {{0, NumberedUsers(1, 50)}, {kStatusNoRecord}},
       kStatusSuccess, 50, {0, 51}},
      {"id not in use after users", 100, {{0, NumberedUsers(1, 50)}, {kStatusIdNotUsed}}, kStatusSuccess, 50, {0, 51}},
      // The list may lack users: not a success.
      {"a failure after users", 100, {{0, NumberedUsers(1, 50)}, {kStatusFail}}, kStatusFail, 50, {0, 51}},
      {"finger occupied after users", 100, {{0, NumberedUsers(1, 50)}, {kStatusFingerOccupied}},
       kStatusFingerOccupied, 50, {0, 51}},
      {"silence after users", 1000, {{0, NumberedUsers(1, 50)}, {kStatusTimeout}}, kStatusTimeout, 50, {0, 51}},
      {"silence at once", 100, {{kStatusTimeout}}, kStatusTimeout, 0, {0}},
      // A lock that lists users below the start would be asked for ever.
      {"a block that goes back", 1000, {{0, NumberedUsers(10, 5)}, {0, NumberedUsers(1, 5)}}, kStatusSuccess,
       10, {0, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(data->ExecuteSQL("delete from ORVO_USERINFO"));
    ScriptUserBlocks(c.blocks);
    const TUserDownloadResult r = DownloadUsers(c.limit);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.stored, c.stored);
    EXPECT_EQ(Present().size(), static_cast<std::size_t>(c.stored));
    EXPECT_EQ(Lock().userRequests, c.requests);
  }
}

// The marks are the last download's answer; a run that got none, or that
// another program on the folder refused before it began, leaves them.
TEST_P(UserDownloadTest, ARunWithoutALinkLeavesTheMarksAsTheyWere) {
  Row(3, "Li", 0);
  Lock().answers = false;
  const TUserDownloadResult r = DownloadUsers(100);
  EXPECT_EQ(r.status, kStatusConnectionFailed);
  EXPECT_EQ(Present(), Strings{"3"});
  EXPECT_EQ(Lock().log, (Strings{"open 1 19200 1", "close"}));

  Lock().answers = true;
  const test::OtherProcessHold other;
  EXPECT_THROW(DownloadUsers(100), TLockInUse);
  EXPECT_EQ(Present(), Strings{"3"});
  EXPECT_EQ(Lock().log, (Strings{"open 1 19200 1", "close"})) << "refused before the port";
}

TEST_P(UserDownloadTest, AnExchangeFileErrorEndsTheDownloadWithTheLinkClosed) {
  ScriptUserBlocks({{0, NumberedUsers(1, 50)}, {0, {}, "xml/x12.xml cannot be saved"}});
  EXPECT_THROW(DownloadUsers(1000), std::runtime_error);
  EXPECT_FALSE(LockGate().Busy());
  EXPECT_EQ(Lock().log.back(), "close");
  EXPECT_EQ(Present().size(), 50u);  // the users before the failure stay
}

ORVO_ON_BOTH_ENGINES(UserDownloadTest);

}  // namespace
}  // namespace orvo
