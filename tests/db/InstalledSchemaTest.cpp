// The installed schema with the list statements that run on it, written in
// this engine's dialect as the stores and windows write them: nested left
// joins in parentheses, aliases that name the lookup column alike in both
// languages, like, in, max(), order by ... DESC, LIMIT.

#include <gtest/gtest.h>

#include <map>

#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

namespace orvo::db {
namespace {

// Builds the joined record list with the open type name in the given language: lang picks the
// name_ column, so "ENG" selects ORVO_OPENTYPE.name_ENG as openType. The left joins keep a record
// whose user number or open type has no row, and leave those columns null.
std::string RecordList(const std::string& lang) {
  return "select ORVO_RECORD.recordNo,ORVO_RECORD.userId,ORVO_USERINFO.realname,"
         "ORVO_USERINFO.usersex,ORVO_RECORD.opTime,ORVO_OPENTYPE.name_" + lang + " as openType"
         " from (ORVO_RECORD left join ORVO_USERINFO on ORVO_RECORD.userId=ORVO_USERINFO.userName)"
         " left join ORVO_OPENTYPE on ORVO_OPENTYPE.typeid=ORVO_RECORD.openType";
}

// Selects the same columns from the backup table. An empty condition adds no where clause. Rows
// always come newest opTime first, so the fixture's times give the order 4, 2, 1, 3.
std::string BackupList(const std::string& lang, const std::string& condition) {
  return "select ORVO_BACKUPRECORD.recordNo,ORVO_BACKUPRECORD.userId,ORVO_USERINFO.realname,"
         "ORVO_USERINFO.usersex,ORVO_BACKUPRECORD.opTime,ORVO_OPENTYPE.name_" + lang + " as openType"
         " from (ORVO_BACKUPRECORD left join ORVO_USERINFO on "
         "ORVO_BACKUPRECORD.userId=ORVO_USERINFO.userName)"
         " left join ORVO_OPENTYPE on ORVO_OPENTYPE.typeid=ORVO_BACKUPRECORD.openType" +
         (condition.empty() ? "" : " where " + condition) + " order by ORVO_BACKUPRECORD.opTime DESC";
}

// lang picks both type_ columns, aliased limitedstring and usertype. ORVO_USERTYPE.typeid is
// selected twice, so a lookup of "typeid" meets two columns that both come from the joined type
// row. Rows are ordered by user number.
std::string UserList(const std::string& lang, const std::string& condition) {
  const std::string t = "type_" + lang;
  return "select ORVO_USERINFO.userid,ORVO_USERTYPE.typeid,ORVO_USERINFO.userName,"
         "ORVO_USERINFO.userSex,ORVO_USERINFO.limited,ORVO_LIMITED." + t + " as limitedstring,"
         "ORVO_USERINFO.realname,ORVO_USERTYPE.typeid,ORVO_USERTYPE." + t + " as usertype"
         " from (ORVO_USERINFO left join ORVO_USERTYPE on ORVO_USERTYPE.typeid=ORVO_USERINFO.usertype)"
         " left join ORVO_LIMITED on ORVO_LIMITED.limitedid=ORVO_USERINFO.limited " +
         (condition.empty() ? "" : " where " + condition) + " order by ORVO_USERINFO.userName";
}

// The left join keeps a period whose userId matches no user. There is no order by, so the order of
// the rows is not fixed.
std::string PeriodList(const std::string& condition) {
  return "select ORVO_PERIOD.userid,ORVO_USERINFO.realname,ORVO_USERINFO.usersex,"
         "ORVO_PERIOD.period1,ORVO_PERIOD.period2,ORVO_PERIOD.period3 from ORVO_PERIOD left join "
         "ORVO_USERINFO on ORVO_PERIOD.userId=ORVO_USERINFO.userName" +
         (condition.empty() ? "" : " where " + condition);
}

// Stores a password of 0, an empty finger mark and thetime 1. Name and sex go through QuoteText,
// so a name such as O'Neil stays one literal. The trailing ';' lets several inserts be joined into
// one batch.
std::string InsertUser(int id, int number, const std::string& name, const std::string& sex, int type,
                       int limit) {
  return "insert into ORVO_USERINFO(userid,userName,realName,userSex,psd,fingerMark,thetime,userType,"
         "limited) values(" + std::to_string(id) + "," + std::to_string(number) + "," +
         QuoteText(name) + "," + QuoteText(sex) + ",0," + QuoteText("") + ",1," +
         std::to_string(type) + "," + std::to_string(limit) + ");";
}

// The table is named by the caller so that the same rows can go into either record table. The
// trailing ';' allows batching.
std::string InsertRecord(const std::string& table, int no, int user, const std::string& time, int type) {
  return "insert into " + table + "(recordNo,userId,opTime,openType) values(" + std::to_string(no) +
         "," + std::to_string(user) + "," + QuoteText(time) + "," + std::to_string(type) + ");";
}

// Three users (one with a user type that has no row), and records by them,
// by a user number nobody has, and with an open type the lock never names.
class InstalledSchemaTest : public ::testing::Test {
 protected:
  // Each test gets a freshly installed database in its own program folder, opened with the
  // installed key and filled by one batch.
  InstalledSchemaTest() {
    connection_ = Connection::Open(test::InstallDatabase(folder_).string(), kInstalledKey);
    // Users 1 to 3 carry the numbers 5, 7 and 9 and the limits 1, 0 and 2. User type 99 has no
    // ORVO_USERTYPE row.
    std::string sql = InsertUser(1, 5, "Ann", "Female", 1, 1) +
                      InsertUser(2, 7, "O'Neil", "Male", 2, 0) +
                      InsertUser(3, 9, "Zhang", "Male", 99, 2);
    // Both record tables get the same four rows. Record 3 is by number 42, which no user has, and
    // record 4 has open type 9, which ORVO_OPENTYPE lacks.
    for (const char* table : {"ORVO_RECORD", "ORVO_BACKUPRECORD"}) {
      sql += InsertRecord(table, 1, 5, "2011-03-05 14:07:09", 1) +
             InsertRecord(table, 2, 7, "2011-03-06 08:00:00", 3) +
             InsertRecord(table, 3, 42, "2011-03-04 10:00:00", 2) +
             InsertRecord(table, 4, 5, "2011-03-07 09:00:00", 9);
    }
    // The whole batch runs in one Execute call, so Execute must accept several statements
    // separated by semicolons.
    connection_->Execute(sql);
  }

  // Builds, prepares and opens a query on the fixture's connection, and the caller owns the
  // result.
  std::unique_ptr<Query> Open(const std::string& sql) {
    auto q = std::make_unique<Query>(*connection_);
    q->SetSql(sql);
    q->Open();
    return q;
  }

  // Walks every row from First to Eof and collects the field as text. The lists below expect a
  // null from an unmatched join to come back as "".
  std::vector<std::string> Column(const std::string& sql, const std::string& field) {
    auto q = Open(sql);
    std::vector<std::string> values;
    for (q->First(); !q->Eof(); q->Next()) values.push_back(q->Field(field).AsText());
    return values;
  }

  // count(*) yields a single row, read at row 0, column 0.
  std::int64_t Count(const std::string& table) {
    return Open("select count(*) from " + table)->At(0, 0).AsInteger();
  }

  // Declared before connection_, so it is destroyed after the connection, because members are
  // destroyed in reverse order of declaration.
  test::ProgramFolder folder_;
  std::unique_ptr<Connection> connection_;
};

TEST_F(InstalledSchemaTest, HoldsTheLookupRows) {
  EXPECT_EQ(Column("select name_ENG from ORVO_OPENTYPE order by typeid", "name_ENG"),
            (std::vector<std::string>{"Password", "IC card", "Fingerprint", "Mechanical key",
                                      "Remote control", "Card and password",
                                      "Fingerprint and password"}));
  // The field is asked for as "name_chs" while the statement selects name_CHS. This check and the
  // type_eng and type_chs checks below pass only if field lookup ignores case.
  EXPECT_EQ(Column("select name_CHS from ORVO_OPENTYPE order by typeid", "name_chs"),
            (std::vector<std::string>{"密码", "IC卡", "指纹", "机械钥匙", "遥控", "卡+密码", "指纹+密码"}));
  EXPECT_EQ(Column("select typeid from ORVO_OPENTYPE order by typeid", "typeid"),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));

  EXPECT_EQ(Column("select limitedid from ORVO_LIMITED order by limitedid", "limitedid"),
            (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Column("select type_ENG from ORVO_LIMITED order by limitedid", "type_eng"),
            (std::vector<std::string>{"Ordinary user", "Administrator", "Senior administrator"}));
  EXPECT_EQ(Column("select type_CHS from ORVO_LIMITED order by limitedid", "type_chs"),
            (std::vector<std::string>{"普通用户", "管理员", "高级管理员"}));

  // The add window lists the names in typeid order and stores position + 1.
  const auto ids = Column("select typeid from ORVO_USERTYPE order by typeid", "typeid");
  // There are fifteen user types numbered 1 to 15 with no gap, which is what makes position + 1
  // land on the right typeid.
  ASSERT_EQ(ids.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ids[i], std::to_string(i + 1));
  for (const char* column : {"type_CHS", "type_ENG"}) {
    const auto names = Column(std::string("select ") + column + " from ORVO_USERTYPE order by typeid", column);
    // In each language the fifteen names are distinct, so no two list entries read alike, and none
    // of them is empty.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 15u) << column;
    for (const auto& name : names) EXPECT_FALSE(name.empty()) << column;
  }

  EXPECT_GT(Open("select * from controlLanguage")->RowCount(), 0);
}

TEST_F(InstalledSchemaTest, DeclaresDateTimesAndYesNoValues) {
  auto records = Open(RecordList("ENG"));
  // Kind is read through the joined list, so each declared type survives the join: opTime reports
  // DateTime and recordNo reports Integer.
  EXPECT_EQ(records->Kind(records->FindColumn("opTime")), ColumnKind::DateTime);
  EXPECT_EQ(records->Kind(records->FindColumn("recordNo")), ColumnKind::Integer);
  // Reports Boolean even though InsertUser stores the number 1 in thetime.
  EXPECT_EQ(Open("select thetime from ORVO_USERINFO")->Kind(0), ColumnKind::Boolean);

  // A period is inserted without its mark: it starts unmarked.
  connection_->Execute("insert into ORVO_PERIOD(userId,period1,period2,period3) values(5,"
                       "'08:30:00~17:45:00','00:00:00~00:00:00','00:00:00~00:00:00')");
  auto periods = Open("select selected from ORVO_PERIOD");
  EXPECT_EQ(periods->Kind(0), ColumnKind::Boolean);
  // selected was left out of the insert, so this 0 comes from the column's default.
  EXPECT_EQ(periods->At(0, 0), Value(std::int64_t{0}));
}

TEST_F(InstalledSchemaTest, RecordListNamesUsersAndOpenTypesInEitherLanguage) {
  // Expected open type name for each record number. Record 4 has type 9, which has no row, so its
  // name is empty in both languages.
  const struct {
    const char* lang;
    std::map<std::int64_t, std::string> openTypes;
  } languages[] = {
      {"ENG", {{1, "Password"}, {2, "Fingerprint"}, {3, "IC card"}, {4, ""}}},
      {"CHS", {{1, "密码"}, {2, "指纹"}, {3, "IC卡"}, {4, ""}}},
  };
  // Expected user for each record number. Record 3 is by 42, which no user has, so its name and
  // sex are empty. Record 4 is Ann's again.
  const std::map<std::int64_t, std::pair<std::string, std::string>> users = {
      {1, {"Ann", "Female"}}, {2, {"O'Neil", "Male"}}, {3, {"", ""}}, {4, {"Ann", "Female"}}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.lang);
    auto q = Open(RecordList(language.lang));
    ASSERT_EQ(q->ColumnCount(), 6);
    const char* columns[] = {"recordNo", "userId", "realname", "usersex", "opTime", "openType"};
    // The aliases give the columns the names that callers look up, in this order.
    for (int c = 0; c < 6; ++c) EXPECT_EQ(q->FindColumn(columns[c]), c) << columns[c];
    ASSERT_EQ(q->RowCount(), 4);
    for (q->First(); !q->Eof(); q->Next()) {
      // Rows are matched by record number rather than by position, because RecordList has no order
      // by.
      const auto no = q->Field("recordno").AsInteger();
      EXPECT_EQ(q->Field("realName").AsText(), users.at(no).first) << no;
      EXPECT_EQ(q->Field("userSex").AsText(), users.at(no).second) << no;
      EXPECT_EQ(q->Field("openType").AsText(), language.openTypes.at(no)) << no;
    }
  }
  // LIMIT goes after the joined statement and cuts it to 2 of the 4 rows.
  EXPECT_EQ(Open(RecordList("ENG") + " LIMIT 2")->RowCount(), 2);
}

TEST_F(InstalledSchemaTest, BackupListIsNewestFirstUnderItsCondition) {
  EXPECT_EQ(Column(BackupList("ENG", ""), "recordNo"), (std::vector<std::string>{"4", "2", "1", "3"}));
  // Only record 1 (03-05) and record 2 (03-06) fall within the two days, so newest first gives 2,
  // 1.
  EXPECT_EQ(Column(BackupList("ENG", "ORVO_BACKUPRECORD.opTime>='2011-03-05 00:00:00' and "
                                     "ORVO_BACKUPRECORD.opTime<='2011-03-06 23:59:59'"),
                   "recordNo"),
            (std::vector<std::string>{"2", "1"}));
  // The upper-case pattern matches "O'Neil", so this like ignores case. That user's record has
  // open type 3, shown here by its CHS name.
  EXPECT_EQ(Column(BackupList("CHS", "ORVO_USERINFO.realname like '%NEIL%'"), "openType"),
            (std::vector<std::string>{"指纹"}));

  // The download's duplicate test: user, time and open type, not the number.
  const struct {
    int user;
    const char* time;
    int type;
    std::int64_t rows;
  } duplicates[] = {
      {5, "2011-03-05 14:07:09", 1, 1},
      {5, "2011-03-05 14:07:10", 1, 0},
      {5, "2011-03-05 14:07:09", 2, 0},
      {7, "2011-03-05 14:07:09", 1, 0},
  };
  // Only the first case matches user, time and open type together. Moving the time by one second,
  // changing the type or changing the user each finds no row.
  for (const auto& d : duplicates) {
    const std::string condition = "ORVO_BACKUPRECORD.userId=" + std::to_string(d.user) +
                                  " and ORVO_BACKUPRECORD.opTime=" + QuoteText(d.time) +
                                  " and ORVO_BACKUPRECORD.openType=" + std::to_string(d.type);
    EXPECT_EQ(Open(BackupList("ENG", condition))->RowCount(), d.rows) << condition;
  }

  // in removes both records, and the remaining two keep newest-first order.
  connection_->Execute("delete from ORVO_BACKUPRECORD where recordNo in (1,3)");
  EXPECT_EQ(Column(BackupList("ENG", ""), "recordNo"), (std::vector<std::string>{"4", "2"}));
}

TEST_F(InstalledSchemaTest, UserListNamesTypesAndLimitsInEitherLanguage) {
  auto eng = Open(UserList("ENG", ""));
  EXPECT_EQ(Column(UserList("ENG", ""), "userName"), (std::vector<std::string>{"5", "7", "9"}));
  // User types 1, 2 and 99 give Employee, Manager and, for the missing 99, an empty name.
  EXPECT_EQ(Column(UserList("ENG", ""), "usertype"),
            (std::vector<std::string>{"Employee", "Manager", ""}));
  // Limits 1, 0 and 2, in user number order, map to these three names.
  EXPECT_EQ(Column(UserList("ENG", ""), "limitedstring"),
            (std::vector<std::string>{"Administrator", "Ordinary user", "Senior administrator"}));
  EXPECT_EQ(Column(UserList("CHS", ""), "usertype"), (std::vector<std::string>{"员工", "经理", ""}));
  EXPECT_EQ(Column(UserList("CHS", ""), "limitedstring"),
            (std::vector<std::string>{"管理员", "普通用户", "高级管理员"}));

  // A type without a row has no typeid; the handlers read it by name.
  eng->Last();
  // Last is user number 9, with type 99. The joined typeid is null while the user's own limited
  // and userid still read 2 and 3.
  EXPECT_TRUE(eng->Field("typeid").IsNull());
  EXPECT_EQ(eng->Field("limited").AsInteger(), 2);
  EXPECT_EQ(eng->Field("userid").AsInteger(), 3);

  // The apostrophe goes through QuoteText and the lower-case pattern still finds O'Neil. '%AN%'
  // finds Ann and Zhang. All three users have thetime 1, limited>0 keeps 5 and 9, and <>5 leaves
  // 9.
  const struct {
    std::string condition;
    std::vector<std::string> numbers;
  } conditions[] = {
      {"ORVO_USERINFO.realname like " + QuoteText("%o'neil%"), {"7"}},
      {"ORVO_USERINFO.realname like '%AN%'", {"5", "9"}},
      {"ORVO_USERINFO.thetime=1 and ORVO_USERINFO.limited>0 and ORVO_USERINFO.userName<>5", {"9"}},
      {"ORVO_USERINFO.userName in (5,9)", {"5", "9"}},
  };
  for (const auto& c : conditions)
    EXPECT_EQ(Column(UserList("ENG", c.condition), "userName"), c.numbers) << c.condition;

  // The userid values are 1 to 3, so the maximum is 3.
  EXPECT_EQ(Open("select Max(userId) from ORVO_USERINFO")->At(0, 0).AsInteger(), 3);
  connection_->Execute("Delete from ORVO_USERINFO");
  // With the table empty, Max still returns one row, which holds null.
  const auto empty = Open("select Max(userName) from ORVO_USERINFO");
  ASSERT_EQ(empty->RowCount(), 1);
  EXPECT_TRUE(empty->At(0, 0).IsNull());
}

TEST_F(InstalledSchemaTest, PeriodListNamesKnownUsersOnly) {
  // Periods are added for 0, 5 and 77, and only 5 is a user's number.
  for (int user : {0, 5, 77})
    connection_->Execute("insert into ORVO_PERIOD(userId,period1,period2,period3) values(" +
                         std::to_string(user) +
                         ",'08:30:00~17:45:00','00:00:00~00:00:00','00:00:00~00:00:00')");
  auto q = Open(PeriodList(""));
  const char* columns[] = {"userId", "realname", "usersex", "period1", "period2", "period3"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(q->FindColumn(columns[c]), c) << columns[c];
  // Keyed by userid because PeriodList has no order by.
  std::map<std::int64_t, std::string> names;
  for (q->First(); !q->Eof(); q->Next()) names[q->Field("userid").AsInteger()] = q->Field("realname").AsText();
  // The periods of 0 and 77 stay in the list with an empty name.
  EXPECT_EQ(names, (std::map<std::int64_t, std::string>{{0, ""}, {5, "Ann"}, {77, ""}}));

  connection_->Execute("Update ORVO_PERIOD set selected=1 where userId=5");
  // Only user 5's period is marked, so the condition returns that period alone.
  EXPECT_EQ(Column(PeriodList("ORVO_PERIOD.selected=1"), "userId"), std::vector<std::string>{"5"});
  connection_->Execute("Update ORVO_PERIOD set selected=0");
  // Clearing every mark leaves the marked list empty.
  EXPECT_EQ(Open(PeriodList("ORVO_PERIOD.selected=1"))->RowCount(), 0);
}

// A user number typed into an edit enters a statement only as an integer.
TEST_F(InstalledSchemaTest, NumbersFromTextEnterStatementsOnlyAsIntegers) {
  // The cases run in order on the same table, so the counts add up. The expected 3 after each of
  // the first two cases means that text which is not wholly a number converts to a value that
  // matches none of 5, 7 and 9. Only the plain "7" removes a row.
  const struct {
    const char* typed;
    std::int64_t usersLeft;
  } cases[] = {{"1 or 1=1", 3}, {"7; delete from ORVO_USERINFO", 3}, {"7", 2}};
  for (const auto& c : cases) {
    const std::int64_t number = Value(std::string(c.typed)).AsInteger();
    // std::to_string renders the converted integer, so the statement receives only digits and
    // possibly a minus sign, whatever was typed.
    connection_->Execute("Delete from ORVO_USERINFO where userName=" + std::to_string(number));
    EXPECT_EQ(Count("ORVO_USERINFO"), c.usersLeft) << c.typed;
  }
}

}  // namespace
}  // namespace orvo::db
