// Reading the lock's user blocks into the user table: what a block marks,
// adds and leaves, where it ends, the limit of a download, the next start
// number, shifted user numbers, and values that are not numbers.
#include <gtest/gtest.h>

#include "app/store/LockGate.h"
#include "tests/store/UserTables.h"

namespace orvo {
namespace {

using test::NumberedUsers;
using Strings = std::vector<std::string>;

class UserBlockTest : public test::UserStoreTest {
 protected:
  // One ReadUserBlock over a link of its own.
  DeviceStatus Read(std::uint16_t first, std::uint16_t limit, std::uint16_t& count, std::uint16_t& next) {
    TLinkSession link;
    TUser u;
    return u.ReadUserBlock(link, first, limit, count, next);
  }
};

TEST_P(UserBlockTest, ABlockMarksKnownUsersAndAddsTheOthersUnnamed) {
  Row(7, "O'Neil", 0, false, 3);  // known: keeps name and sex, takes the lock's type and limit
  Row(9, "Li", 1, true, 4);       // not in the block: keeps its mark
  ScriptUserBlocks({{0, {{"7", "1", "5"}, {"12", "2", "6"}, {"3", "0", "15"}}}});
  std::uint16_t count = 0, next = 0;
  EXPECT_EQ(Read(0, 100, count, next), kStatusSuccess);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(next, 13);  // one after the highest number of the block
  EXPECT_EQ(Users(), (Strings{"4 | 3 | N |  | 0 |  | 1 | 15 | 0",
                              "1 | 7 | O'Neil | male | 0 |  | 1 | 5 | 1",
                              "2 | 9 | Li | male | 0 |  | 1 | 4 | 1",
                              "3 | 12 | N |  | 0 |  | 1 | 6 | 2"}));
  EXPECT_EQ(Lock().log, (Strings{"open 1 19200 1", "read users 1 from 0", "close"}));
}

TEST_P(UserBlockTest, TheUsersEndAtAnEmptyNumberOrAUserTypeZero) {
  struct Case {
    const char* what;
    std::vector<test::UserValues> users;
    Strings present;
    std::uint16_t next;
  };
  const Case cases[] = {
      {"type 0 in the middle", {{"4", "0", "2"}, {"5", "0", "0"}, {"6", "0", "2"}}, {"4"}, 5},
      {"type 0 first", {{"4", "0", "0"}, {"5", "0", "1"}}, {}, 1},
      {"no user at all", {}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(data->ExecuteSQL("delete from ORVO_USERINFO"));
    ScriptUserBlocks({{0, c.users}});
    std::uint16_t count = 0, next = 99;
    EXPECT_EQ(Read(0, 100, count, next), kStatusSuccess);
    EXPECT_EQ(Present(), c.present);
    EXPECT_EQ(count, c.present.size());
    EXPECT_EQ(next, c.next);
  }
}

TEST_P(UserBlockTest, TheUserThatPassesTheLimitIsStoredAndEndsTheBlocks) {
  // The count runs on over the blocks of one download: with limit 60 the
  // second block stops at its eleventh user, the 61st.
  ScriptUserBlocks({{0, NumberedUsers(1, 50)}, {0, NumberedUsers(51, 50)}});
  std::uint16_t count = 0, next = 0;
  EXPECT_EQ(Read(0, 60, count, next), kStatusSuccess);
  EXPECT_EQ(count, 50);
  EXPECT_EQ(Read(next, 60, count, next), kStatusNoRecord);
  EXPECT_EQ(count, 61);
  EXPECT_EQ(next, 62);
  EXPECT_EQ(Present().size(), 61u);
  EXPECT_EQ(Present().back(), "61");
  EXPECT_EQ(Lock().userRequests, (std::vector<std::uint16_t>{0, 51}));
}

TEST_P(UserBlockTest, TheLocksRefusalStoresNothingAndTheNextStartIsOne) {
  for (DeviceStatus status : {kStatusFail, kStatusTimeout, kStatusIdNotUsed, kStatusNoRecord}) {
    SCOPED_TRACE(int(status));
    ScriptUserBlocks({{status, NumberedUsers(1, 3)}});
    std::uint16_t count = 4, next = 0;
    EXPECT_EQ(Read(40, 100, count, next), status);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(next, 1);
    EXPECT_TRUE(Users().empty());
  }
}

TEST_P(UserBlockTest, ShiftedNumbersAreStoredPlusOneAndTheNextStartIsTheLocksOwn) {
  ShiftUserNumbers = true;
  ScriptUserBlocks({{0, {{"0", "1", "2"}, {"49", "0", "3"}}}});
  std::uint16_t count = 0, next = 0;
  EXPECT_EQ(Read(0, 100, count, next), kStatusSuccess);
  EXPECT_EQ(Present(), (Strings{"1", "50"}));
  EXPECT_EQ(next, 50);  // 49 + 1, from the lock's numbers
}

TEST_P(UserBlockTest, AValueThatIsNoNumberEndsTheBlockAndKeepsTheUsersBefore) {
  const std::vector<test::UserValues> bad[] = {
      {{"5", "0", "1"}, {"1 or 1=1", "0", "1"}, {"6", "0", "1"}},
      {{"5", "0", "1"}, {"70000", "0", "1"}},  // wider than a user number
      {{"5", "0", "1"}, {"8", "-1", "1"}},
  };
  for (const auto& users : bad) {
    SCOPED_TRACE(users[1][0] + " " + users[1][1]);
    ASSERT_TRUE(data->ExecuteSQL("delete from ORVO_USERINFO"));
    ScriptUserBlocks({{0, users}});
    std::uint16_t count = 0, next = 0;
    try {
      Read(0, 100, count, next);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("x12.xml"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Present(), Strings{"5"});
    EXPECT_FALSE(LockGate().Busy());
  }
}

ORVO_ON_BOTH_ENGINES(UserBlockTest);

}  // namespace
}  // namespace orvo
