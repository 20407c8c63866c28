// The record download routine over the scripted lock: one link for the
// whole download, the end frame before it closes, the progress after each
// block, and the remembered number.
#include "app/store/RecordDownload.h"

#include <gtest/gtest.h>

#include "app/store/LockGate.h"
#include "tests/store/RecordTables.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

using test::NumberedRecords;
using Log = std::vector<std::string>;

class RecordDownloadTest : public test::RecordStoreTest {};

TEST_P(RecordDownloadTest, BlocksComeOverOneLinkWithProgressAfterEach) {
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {0, NumberedRecords(26, 25)}, {0, NumberedRecords(51, 10)},
                      {kStatusNoRecord}});
  std::vector<std::string> progress;
  const TRecordDownloadResult r = DownloadRecords(0, 500000, [&](const TBlockProgress& p) {
    progress.push_back(std::to_string(p.stored) + " next " + std::to_string(p.next) + (p.last ? " last" : "") +
                       (p.backingUp ? " backup" : ""));
    // The link is held while the window shows the progress.
    EXPECT_TRUE(LockGate().Busy());
  });

  EXPECT_EQ(r.status, kStatusSuccess);
  EXPECT_EQ(r.blocks, 3);
  EXPECT_EQ(r.stored, 60);
  EXPECT_EQ(r.next, 61);
  EXPECT_EQ(progress, (std::vector<std::string>{"25 next 26", "50 next 51", "60 next 61", "60 next 61 last",
                                                "60 next 61 last backup"}));
  EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "read records 1 from 0", "read records 1 from 26",
                             "read records 1 from 51", "read records 1 from 61", "read clock 1", "end 1", "close"}));
  EXPECT_EQ(test::LockNext(), "61");
  EXPECT_EQ(Records("ORVO_RECORD").size(), 60u);
}

TEST_P(RecordDownloadTest, TheListKeepsUpWithTheBlocksWithoutOpeningAgain) {
  data->ExecuteSQL("insert into ORVO_USERINFO(userId, userName, realName) values (1, 18, 'O''Neil')");
  Insert(1, 17, "2024-03-04 08:00:00", 1);
  std::int64_t listed = -1;
  TRecord().ExtendRecordList(data->qryRecord, listed);  // opened anew
  EXPECT_EQ(data->qryRecord.RowCount(), 1);
  int opened = 0;
  data->qryRecord.AddChangeWatcher([&](db::Query::Change c) { opened += c == db::Query::Change::Opened; });
  Insert(2, 18, "2024-03-04 08:01:00", 2);
  Insert(3, 19, "2024-03-04 08:02:00", 3);
  TRecord().ExtendRecordList(data->qryRecord, listed);
  TRecord().ExtendRecordList(data->qryRecord, listed);  // nothing new
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(data->qryRecord.RowCount(), 3);
  data->qryRecord.Last();
  EXPECT_EQ(data->qryRecord.Field("recordNo").AsInteger(), 3);
  data->qryRecord.SetCurrentRow(1);
  EXPECT_EQ(data->qryRecord.Field("realname").AsText(), "O'Neil");
  // The list opened anew holds the same rows in the same order.
  const std::string statement = data->qryRecord.FirstLine();
  const std::string lock = " | " + CurrentLockName();
  EXPECT_EQ(Rows(statement), (std::vector<std::string>{
                                 "1 | 17 |  |  | 2024-03-04 08:00:00 | 密码" + lock,
                                 "2 | 18 | O'Neil |  | 2024-03-04 08:01:00 | IC卡" + lock,
                                 "3 | 19 |  |  | 2024-03-04 08:02:00 | 指纹" + lock}));
}

// Nothing changes before the lock has answered: not the working rows (the
// list another download may still be backing up), not the remembered
// number; and a download that another program on the folder refuses does
// not even open the port.
TEST_P(RecordDownloadTest, ADownloadWithoutALinkChangesNothing) {
  Insert(1, 2, "2024-03-04 08:00:00", 1);
  test::SetLockNext(2);
  Lock().answers = false;
  const TRecordDownloadResult r = DownloadRecords(5, 100);
  EXPECT_EQ(r.status, kStatusConnectionFailed);
  EXPECT_EQ(Records("ORVO_RECORD").size(), 1u);
  EXPECT_EQ(test::LockNext(), "2");
  EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "close"}));

  Lock().answers = true;
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}});
  const test::OtherProcessHold other;
  EXPECT_THROW(DownloadRecords(0, 500000), TLockInUse);
  EXPECT_EQ(Records("ORVO_RECORD").size(), 1u);
  EXPECT_EQ(test::LockNext(), "2");
  EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "close"})) << "refused before the port";
}

TEST_P(RecordDownloadTest, ARefusedRecordFailsTheDownloadAndIsNotRemembered) {
  Refuse("refuse_30", "insert", "ORVO_RECORD", "new.recordNo = 30", "disk says no");
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {0, NumberedRecords(26, 25)}});
  try {
    DownloadRecords(0, 500000);
    FAIL() << "the refused record was not reported";
  } catch (const TRecordNotStored& e) {
    EXPECT_NE(std::string(e.what()).find("record 30"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("disk says no"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::LockNext(), "");
  EXPECT_EQ(Lock().log.back(), "close");
  EXPECT_EQ(Lock().log[Lock().log.size() - 2], "end 1");
}

TEST_P(RecordDownloadTest, AnExchangeFileErrorEndsTheDownloadWithTheLinkClosed) {
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {0, {}, "xml/x5.xml cannot be saved"}});
  EXPECT_THROW(DownloadRecords(0, 500000), std::runtime_error);
  EXPECT_FALSE(LockGate().Busy());
  EXPECT_EQ(Lock().log.back(), "close");
  EXPECT_EQ(Records("ORVO_RECORD").size(), 25u);  // the records before the failure stay
  EXPECT_EQ(test::LockNext(), "");
}

TEST_P(RecordDownloadTest, TheBackupIsMadeBeforeTheOutcomeAndOnlyThenTheNumberRemembered) {
  const auto records = NumberedRecords(1, 30);
  ScriptRecordBlocks({{0, {records.begin(), records.begin() + 25}},
                      {0, {records.begin() + 25, records.end()}},
                      {kStatusNoRecord}});
  std::vector<std::size_t> backupRowsSeen;
  const TRecordDownloadResult r = DownloadRecords(0, 500000, [&](const TBlockProgress& p) {
    if (p.backingUp) backupRowsSeen.push_back(Records("ORVO_BACKUPRECORD").size());
  });
  EXPECT_EQ(backupRowsSeen, std::vector<std::size_t>{0});  // told before it begins
  EXPECT_EQ(r.backedUp, 30);
  EXPECT_EQ(Records("ORVO_BACKUPRECORD").size(), 30u);
  EXPECT_EQ(test::LockNext(), "31");
}

TEST_P(RecordDownloadTest, ABackupThatFailsIsNoSuccessAndTheRecordsAreReadAgain) {
  // The database refuses the backup's 12th insert (a full disk would too).
  Refuse("refuse_backup", "insert", "ORVO_BACKUPRECORD", "new.recordNo = 12", "disk full");
  test::SetLockNext(1);
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {kStatusNoRecord}});
  try {
    DownloadRecords(1, 500000);
    FAIL() << "the failed backup was not reported";
  } catch (const TBackupFailed& e) {
    EXPECT_NE(std::string(e.what()).find("disk full"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(Records("ORVO_BACKUPRECORD").empty());  // all or nothing
  EXPECT_EQ(test::LockNext(), "1");      // the next download reads them again
  EXPECT_FALSE(LockGate().Busy());
  EXPECT_FALSE(data->ADOConn().InTransaction());

  Allow("refuse_backup", "ORVO_BACKUPRECORD");
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {kStatusNoRecord}});
  EXPECT_EQ(DownloadRecords(1, 500000).status, kStatusSuccess);
  EXPECT_EQ(Records("ORVO_BACKUPRECORD").size(), 25u);
  EXPECT_EQ(test::LockNext(), "26");
}

TEST_P(RecordDownloadTest, TheRememberedNumberNeverGoesBack) {
  // Asked from 100, the lock answers with older records (its numbering
  // started again): they are stored and backed up, the number stays.
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}});
  const TRecordDownloadResult r = DownloadRecords(100, 500000);
  EXPECT_EQ(r.status, kStatusSuccess);
  EXPECT_EQ(r.next, 100);
  EXPECT_EQ(test::LockNext(), "100");
  EXPECT_EQ(Records("ORVO_BACKUPRECORD").size(), 25u);

  // An older range read again leaves the number where the lock's newest
  // download put it.
  ScriptRecordBlocks({{0, NumberedRecords(1, 5)}});
  EXPECT_EQ(DownloadRecords(1, 5).status, kStatusSuccess);
  EXPECT_EQ(test::LockNext(), "100");

  // Only a clear of the lock starts its numbers again.
  Lock().deleteRecordAnswers = {kStatusSuccess};
  EXPECT_EQ(TRecord().ClearLockRecords(), kStatusSuccess);
  EXPECT_EQ(test::LockNext(), "0");
}

// A clear whose answer never came may have emptied the lock, which then
// numbers from the start: the number starts again all the same, or the
// next downloads would pass over its new records. A refusal keeps it.
TEST_P(RecordDownloadTest, AClearThatMayHaveHappenedStartsTheNumberAgain) {
  struct Case {
    const char* name;
    DeviceStatus answer;
    const char* next;
  } cases[] = {
      {"cleared", kStatusSuccess, "0"},
      {"the answer lost", kStatusTimeout, "0"},
      {"the lock refused", kStatusFail, "61"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SetLockNext(61);
    Lock().deleteRecordAnswers = {c.answer};
    EXPECT_EQ(TRecord().ClearLockRecords(), c.answer);
    EXPECT_EQ(test::LockNext(), c.next);
  }
}

// A lock whose clock held no date sends times that are no dates, which the
// device library turns into the invalid time: each such record is its own
// in the backup (told apart by its number), counted in the outcome, and
// kept once only when it comes again.
TEST_P(RecordDownloadTest, RecordsWithoutAValidTimeAreEachKept) {
  std::vector<test::RecordValues> records;
  for (int n = 1; n <= 20; ++n) records.push_back({std::to_string(n), "7", "2000-01-01 00:00:00", "1"});
  records.push_back({"21", "7", "2024-03-04 08:00:00", "1"});
  records.push_back({"22", "7", "2024-03-04 08:00:00", "1"});  // the same record again
  ScriptRecordBlocks({{0, records}, {kStatusNoRecord}});
  const TRecordDownloadResult r = DownloadRecords(0, 500000);
  EXPECT_EQ(r.status, kStatusSuccess);
  EXPECT_EQ(r.stored, 22);
  EXPECT_EQ(r.invalidTimes, 20);
  EXPECT_EQ(r.backedUp, 21);
  EXPECT_EQ(Records("ORVO_BACKUPRECORD").size(), 21u);

  ScriptRecordBlocks({{0, records}, {kStatusNoRecord}});
  const TRecordDownloadResult again = DownloadRecords(0, 500000);
  EXPECT_EQ(again.backedUp, 0);
  EXPECT_EQ(again.invalidTimes, 20);
  EXPECT_EQ(Records("ORVO_BACKUPRECORD").size(), 21u);
}

TEST_P(RecordDownloadTest, ALockAnsweringConnectionFailedIsALinkDown) {
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {kStatusConnectionFailed}});
  LockGate().ForgetLinkState();
  DownloadRecords(0, 500000);
  EXPECT_EQ(LockGate().LinkState(), false);
}

ORVO_ON_BOTH_ENGINES(RecordDownloadTest);

}  // namespace
}  // namespace orvo
#include "tests/support/SiteLocks.h"
