#pragma once
// The user store's tests: the data module on either engine with the
// scripted lock in the lock gate (StoreTest.h), the user table written and
// read back as text, and users as the lock lists them. Header only.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/store/Language.h"
#include "app/store/Settings.h"
#include "app/store/UniData.h"
#include "app/store/UniUser.h"
#include "tests/store/StoreTest.h"

namespace orvo::test {

// Users numbered first, first + 1, ... as the lock lists them: limit code
// 0, user type 1 + i % 15.
inline std::vector<UserValues> NumberedUsers(int first, int count) {
  std::vector<UserValues> users;
  for (int i = 0; i < count; ++i)
    users.push_back({std::to_string(first + i), "0", std::to_string(1 + i % 15)});
  return users;
}

class UserStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    ShiftUserNumbers = false;
    StoreTest::SetUp();
  }
  ~UserStoreTest() override {
    LanguageChoice = 0;
    ShiftUserNumbers = false;
  }

  ScriptedLock& Lock() { return gate.Lock(); }

  // The lock's next user blocks; forgets the requests seen.
  void ScriptUserBlocks(std::vector<ScriptedUserBlock> blocks) {
    Lock().userBlocks.assign(blocks.begin(), blocks.end());
    Lock().userRequests.clear();
    Lock().log.clear();
  }

  // The user table as "userId | userName | realName | userSex | psd |
  // fingerMark | thetime | userType | limited", by user number.
  std::vector<std::string> Users() const {
    return Rows(
        "select userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited from ORVO_USERINFO "
        "order by userName");
  }

  // The user numbers marked present, in order.
  std::vector<std::string> Present() const {
    return Rows("select userName from ORVO_USERINFO where thetime=1 order by userName");
  }

  // A row written directly.
  void Row(int userName, const char* name, int limited, bool present = true, int type = 1) {
    ASSERT_TRUE(data->ExecuteSQL(
        "insert into ORVO_USERINFO(userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited) "
        "values((select coalesce(max(userId),0)+1 from ORVO_USERINFO)," +
        std::to_string(userName) + "," + QuoteText(name) + ",'male',0,''," + (present ? "1" : "0") + "," +
        std::to_string(type) + "," + std::to_string(limited) + ")"));
  }
};

}  // namespace orvo::test
