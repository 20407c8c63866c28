// The user table's own operations: inserting, loading, updating and
// deleting rows, the next free user number, and the user list in both
// languages. Names go in as quoted text, whatever they hold.
#include <gtest/gtest.h>

#include "tests/store/UserTables.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

class UserRowsTest : public test::UserStoreTest {};

TEST_P(UserRowsTest, InsertGivesTheNextRowNumberAndKeepsAnExistingUser) {
  TUser empty;
  EXPECT_EQ(empty.NextUserNumber(), 1);

  TUser a;
  a.userName = 300;
  a.realName = "O'Neil";
  a.userSex = "female";
  a.psd = 4000000000u;
  a.fingerMark = "'); delete from ORVO_USERINFO; --";
  a.userType = 15;
  a.limited = 2;
  EXPECT_EQ(a.InsertUser(), 1);
  TUser b;
  b.userName = 12;
  b.realName = "张伟";
  b.thetime = true;
  EXPECT_EQ(b.InsertUser(), 2);
  EXPECT_EQ(Users(), (Strings{"2 | 12 | 张伟 |  | 0 |  | 1 | 0 | 0",
                              "1 | 300 | O'Neil | female | 4000000000 | '); delete from ORVO_USERINFO; -- | 0 | 15 | 2"}));
  EXPECT_EQ(empty.NextUserNumber(), 301);

  // An existing user number inserts nothing: the row is loaded (all but
  // the mark and the limit code) and the user number comes back.
  TUser again;
  again.userName = 300;
  again.realName = "someone else";
  again.limited = 1;
  EXPECT_EQ(again.InsertUser(), 300);
  EXPECT_EQ(again.userId, 1);
  EXPECT_EQ(again.realName, "O'Neil");
  EXPECT_EQ(again.userSex, "female");
  EXPECT_EQ(again.psd, 4000000000u);
  EXPECT_EQ(again.userType, 15);
  EXPECT_EQ(again.limited, 1);
  EXPECT_EQ(Users().size(), 2u);
}

TEST_P(UserRowsTest, UpdateWritesNameSexTypeAndLimitOfThatUserOnly) {
  Row(5, "N", 0);
  Row(6, "Wang", 1);
  TUser u;
  u.userName = 5;
  u.realName = "O'Neil";
  u.userSex = "male";
  u.userType = 9;
  u.limited = 1;
  EXPECT_TRUE(u.UpdateUser());
  EXPECT_EQ(Users(), (Strings{"1 | 5 | O'Neil | male | 0 |  | 1 | 9 | 1", "2 | 6 | Wang | male | 0 |  | 1 | 1 | 1"}));

  TUser missing;
  missing.userName = 99;
  missing.LoadUser();  // no row: the object stays as it was
  EXPECT_EQ(missing.userId, 0);
  EXPECT_TRUE(missing.realName.isEmpty());
}

TEST_P(UserRowsTest, DeletesTakeOneUserOrAll) {
  Row(44, "a", 0);
  Row(300, "b", 0);
  Row(556, "c", 0);
  TUser u;
  u.userName = 300;
  EXPECT_TRUE(u.DeleteUserRow());
  EXPECT_EQ(Rows("select userName from ORVO_USERINFO order by userName"), (Strings{"44", "556"}));
  EXPECT_TRUE(u.DeleteAllUsers());
  EXPECT_TRUE(Users().empty());
}

TEST_P(UserRowsTest, TheListNamesTypeAndLimitInTheLanguageChosen) {
  Row(20, "Zhao", 2, true, 3);
  Row(4, "Qian", 0, false, 99);  // a type the type table lacks
  Row(11, "Sun", 1, true, 15);
  struct Case {
    std::uint8_t language;
    std::string condition;
    std::uint16_t limit;
    Strings rows;
  };
  const Case cases[] = {
      {1, "", 0,
       {"4 | Qian |  | Ordinary user", "11 | Sun | Courier | Administrator", "20 | Zhao | Visitor | Senior administrator"}},
      {0, "", 2, {"4 | Qian |  | 普通用户", "11 | Sun | 快递员 | 管理员"}},
      {2, "ORVO_USERINFO.thetime=1", 0, {"11 | Sun | Courier | Administrator", "20 | Zhao | Visitor | Senior administrator"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition + " " + std::to_string(c.language));
    LanguageChoice = c.language;
    TUser().OpenUserList(c.condition, data->qryUser, c.limit);
    db::Query& q = data->qryUser;
    Strings rows;
    for (q.First(); !q.Eof(); q.Next())
      rows.push_back(q.Field("userName").AsText() + " | " + q.Field("realname").AsText() + " | " +
                     q.Field("usertype").AsText() + " | " + q.Field("limitedstring").AsText());
    EXPECT_EQ(rows, c.rows);
    // The columns the windows read by name.
    for (const char* column : {"userid", "typeid", "userSex", "limited"}) EXPECT_GE(q.FindColumn(column), 0) << column;
  }
  // The statement is the list's first line, for a refresh and the reports.
  EXPECT_NE(data->qryUser.FirstLine().find("where ORVO_USERINFO.thetime=1"), std::string::npos);
}

// The query windows' condition: the number exactly, the name as a
// substring of any case, a quote in it only a character.
TEST_P(UserRowsTest, TheQueryConditionFindsByNumberAndNamePart) {
  Row(5, "Li Ming", 0);
  Row(15, "Oli", 0);
  Row(6, "O'Neil", 0);
  struct Case {
    QString id, name;
    Strings users;
  };
  const Case cases[] = {
      {"5", "li", {"5"}},
      {"", "LI", {"5", "15"}},
      {"", "'Ne", {"6"}},
      {"", "' or 1=1 --", {}},
      {"7", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.id + "/" + c.name).toStdString());
    const auto condition = UserQueryCondition(c.id, c.name);
    ASSERT_TRUE(condition.has_value());
    TUser().OpenUserList(*condition, data->qryUser, 0);
    Strings users;
    for (data->qryUser.First(); !data->qryUser.Eof(); data->qryUser.Next())
      users.push_back(data->qryUser.Field("userName").AsText());
    EXPECT_EQ(users, c.users);
  }
  EXPECT_FALSE(UserQueryCondition("99999999999999999999", "").has_value());
}

ORVO_ON_BOTH_ENGINES(UserRowsTest);

}  // namespace
}  // namespace orvo
