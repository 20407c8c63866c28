// The backup of the working table, the deletion of backup rows and the two
// record lists.
#include <gtest/gtest.h>

#include "tests/store/RecordTables.h"

namespace orvo {
namespace {

// Both fixtures share one base so that their tests are reported apart.
class Backup : public test::RecordStoreTest {};
class RecordLists : public test::RecordStoreTest {};

TEST_P(Backup, KeepsEveryDistinctRecordOnceWhateverItsNumber) {
  // Records that agree in user, time and open type count as one, whatever their recordNo. Of
  // records 1 and 2, the first one backed up, 1, is kept.
  Insert(1, 17, "2024-03-04 08:12:33", 1);
  Insert(2, 17, "2024-03-04 08:12:33", 1);  // the same record under another number
  Insert(3, 17, "2024-03-04 08:12:33", 2);  // another open type
  Insert(4, 18, "2024-03-04 08:12:33", 1);  // another user
  Insert(5, 17, "2024-03-04 08:12:34", 1);  // another second
  // Returns the number of rows added: 5 inserted, 4 distinct.
  EXPECT_EQ(BackupAllRecords(), 4);
  EXPECT_EQ(Records("ORVO_BACKUPRECORD"),
            (std::vector<std::string>{"1 | 17 | 2024-03-04 08:12:33 | 1", "3 | 17 | 2024-03-04 08:12:33 | 2",
                                      "4 | 18 | 2024-03-04 08:12:33 | 1", "5 | 17 | 2024-03-04 08:12:34 | 1"}));

  // Again, and after the next download brought one record more under new
  // numbers: only that one is added.
  EXPECT_EQ(BackupAllRecords(), 0);
  EXPECT_EQ(Records("ORVO_BACKUPRECORD").size(), 4u);
  data->ExecuteSQL("delete from ORVO_RECORD");
  // Record 101 matches the backed-up record 1 apart from its number, so only 102 is new.
  Insert(101, 17, "2024-03-04 08:12:33", 1);
  Insert(102, 19, "2024-03-05 09:00:00", 3);
  EXPECT_EQ(BackupAllRecords(), 1);
  const auto rows = Records("ORVO_BACKUPRECORD");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.back(), "102 | 19 | 2024-03-05 09:00:00 | 3");
  // The backup leaves no transaction open.
  EXPECT_FALSE(data->ADOConn().InTransaction());
}

TEST_P(Backup, AnEmptyWorkingTableAddsNothing) {
  TRecord r;
  r.recordNo = 7;
  r.userId = 3;
  r.opTime = QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC);
  // true when the record was added. The second call finds the same record already there and gives
  // false.
  EXPECT_TRUE(r.BackupRecord());
  EXPECT_FALSE(r.BackupRecord());
  EXPECT_EQ(BackupAllRecords(), 0);
  // An open type that was never set is stored as 0.
  EXPECT_EQ(Records("ORVO_BACKUPRECORD"), std::vector<std::string>{"7 | 3 | 2023-01-02 03:04:05 | 0"});
}

TEST_P(Backup, DeletingByConditionOrAll) {
  for (int n = 1; n <= 4; ++n) Insert(n, 10 + n, "2024-03-04 08:00:00", 1);
  BackupAllRecords();
  TRecord r;
  // The condition is SQL where-clause text; an empty one deletes every row, as the next call
  // shows.
  r.DeleteBackupRecords("recordNo in (1,3)");
  EXPECT_EQ(Records("ORVO_BACKUPRECORD"),
            (std::vector<std::string>{"2 | 12 | 2024-03-04 08:00:00 | 1", "4 | 14 | 2024-03-04 08:00:00 | 1"}));
  r.DeleteBackupRecords("");
  EXPECT_TRUE(Records("ORVO_BACKUPRECORD").empty());
  EXPECT_EQ(Records("ORVO_RECORD").size(), 4u);  // the working table is another matter
}

// The lock numbers its records from 1 again once they are erased, so the
// backup holds January's records 1 to 3 and March's records 1 to 3.
TEST_P(Backup, DeletingAListTakesExactlyItsRowsWhateverTheirRecordNumbers) {
  // User 1 has userName 11 and realName O'Neil. The name condition below reaches backup rows of
  // userId 11 through that userName.
  data->ExecuteSQL(
      "insert into ORVO_USERINFO(userId,userName,realName,userSex,userType,limited) "
      "values(1,11,'O''Neil','',1,0),(2,12,'Li','',1,0)");
  const char* times[] = {"2024-01-10 08:00:00", "2024-03-10 08:00:00"};
  // all[0] to all[2] are January's records and all[3] to all[5] are March's, for users 11, 12 and
  // 13 each month.
  for (const char* time : times)
    for (int n = 1; n <= 3; ++n) Insert(n, static_cast<std::uint16_t>(10 + n), time, 1);
  BackupAllRecords();
  const auto all = Records("ORVO_BACKUPRECORD");
  ASSERT_EQ(all.size(), 6u);

  const std::string march =
      "ORVO_BACKUPRECORD.opTime>='2024-03-01 00:00:00' and ORVO_BACKUPRECORD.opTime<='2024-03-10 08:00:00'";
  struct Case {
    std::string condition;
    std::vector<std::string> left;
  };
  // The cases remove the March rows, March's user 12, March's user 11 found by a lowercase name
  // with a quote, and nothing when the condition is after the last time.
  const Case cases[] = {
      {march, {all[0], all[1], all[2]}},
      {march + " and ORVO_BACKUPRECORD.userId=12", {all[0], all[1], all[2], all[3], all[5]}},
      {march + " and " + NameContains("ORVO_USERINFO.realname", "o'neil"), {all[0], all[1], all[2], all[4], all[5]}},
      {"ORVO_BACKUPRECORD.opTime>'2024-03-10 08:00:00'", all},
  };
  TRecord r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    // Each case starts again from the full six-row backup.
    data->ExecuteSQL("delete from ORVO_BACKUPRECORD");
    BackupAllRecords();
    const auto list = data->NewQuery();
    r.OpenBackupList(c.condition, *list);
    const std::int64_t listed = list->RowCount();
    list->Close();
    // The count deleted equals what the listing shows for the same condition. The query is closed
    // before the delete.
    EXPECT_EQ(r.DeleteBackupList(c.condition), listed);
    EXPECT_EQ(Records("ORVO_BACKUPRECORD"), c.left);
    EXPECT_FALSE(data->ADOConn().InTransaction());
  }
  EXPECT_EQ(Records("ORVO_RECORD").size(), 6u);  // the working table is another matter

  // A condition the database refuses deletes nothing.
  EXPECT_EQ(r.DeleteBackupList("ORVO_BACKUPRECORD.noSuchColumn=1"), -1);
  EXPECT_EQ(Records("ORVO_BACKUPRECORD").size(), 6u);
  EXPECT_FALSE(data->ADOConn().InTransaction());
}

TEST_P(RecordLists, JoinNamesAndTheOpenTypeOfTheCurrentLanguage) {
  data->ExecuteSQL(
      "insert into ORVO_USERINFO(userId,userName,realName,userSex,userType,limited) "
      "values(1,17,'O''Neil','M',1,0)");
  Insert(5, 17, "2024-03-04 08:12:33", 2);
  // An unknown user gives empty name and sex cells. Open type 42 has no text, so its cell is empty
  // too.
  Insert(6, 99, "2024-03-04 09:00:00", 42);  // unknown user and open type
  const std::string lock = CurrentLockName();  // the lock the records were read from
  TRecord r;
  struct Case {
    std::uint8_t language;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {0, {"5 | 17 | O'Neil | M | 2024-03-04 08:12:33 | IC卡 | " + lock, "6 | 99 |  |  | 2024-03-04 09:00:00 |  | " + lock}},
      {1, {"5 | 17 | O'Neil | M | 2024-03-04 08:12:33 | IC card | " + lock, "6 | 99 |  |  | 2024-03-04 09:00:00 |  | " + lock}},
      {2, {"5 | 17 | O'Neil | M | 2024-03-04 08:12:33 | IC card | " + lock, "6 | 99 |  |  | 2024-03-04 09:00:00 |  | " + lock}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    LanguageChoice = c.language;
    r.OpenRecordList(data->qryRecord, 0);
    // The statement the record list ran is run again through Rows to get its rows as text.
    const std::string statement = data->qryRecord.FirstLine();
    EXPECT_EQ(Rows(statement), c.rows);
    // The grids and templates bind these names without regard to case.
    std::vector<QString> columns;
    for (int i = 0; i < data->qryRecord.ColumnCount(); ++i)
      columns.push_back(QString::fromStdString(data->qryRecord.ColumnName(i)).toLower());
    EXPECT_EQ(columns, (std::vector<QString>{"recordno", "userid", "realname", "usersex", "optime", "opentype", "lockname"}));
  }
}

TEST_P(RecordLists, ARowLimitAndTheBackupListNewestFirst) {
  Insert(1, 11, "2024-03-04 08:00:00", 1);
  Insert(2, 12, "2024-03-06 08:00:00", 1);
  Insert(3, 13, "2024-03-05 08:00:00", 1);
  TRecord r;
  // A limit of 2 keeps two of the three rows.
  r.OpenRecordList(data->qryRecord, 2);
  EXPECT_EQ(data->qryRecord.RowCount(), 2);

  BackupAllRecords();
  const auto q = data->NewQuery();
  // An empty condition lists every backup row, newest opTime first, not by recordNo.
  r.OpenBackupList("", *q);
  const std::string lock = " | " + CurrentLockName();
  EXPECT_EQ(Rows(q->FirstLine()),
            (std::vector<std::string>{"2 | 12 |  |  | 2024-03-06 08:00:00 | 密码" + lock,
                                      "3 | 13 |  |  | 2024-03-05 08:00:00 | 密码" + lock,
                                      "1 | 11 |  |  | 2024-03-04 08:00:00 | 密码" + lock}));
  // Only 3-06 and 3-05 are on or after the 5th.
  r.OpenBackupList("ORVO_BACKUPRECORD.opTime>='2024-03-05 00:00:00'", *q);
  EXPECT_EQ(q->RowCount(), 2);
}

ORVO_ON_BOTH_ENGINES(Backup);
ORVO_ON_BOTH_ENGINES(RecordLists);

}  // namespace
}  // namespace orvo
