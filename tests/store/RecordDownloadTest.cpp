// The record download routine over the scripted lock: one link for the
// whole download, the end frame before it closes, the progress after each
// block, and the remembered number.
#include "app/store/RecordDownload.h"

#include <gtest/gtest.h>

#include "tests/store/RecordTables.h"

namespace orvo {
namespace {

using test::NumberedRecords;
using Log = std::vector<std::string>;

class RecordDownloadTest : public test::RecordStoreTest {};

TEST_F(RecordDownloadTest, BlocksComeOverOneLinkWithProgressAfterEach) {
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {0, NumberedRecords(26, 25)}, {0, NumberedRecords(51, 10)},
                      {kStatusNoRecord}});
  std::vector<std::string> progress;
  const TRecordDownloadResult r = DownloadRecords(0, 500000, [&](const TRecordDownloadProgress& p) {
    progress.push_back(std::to_string(p.stored) + " next " + std::to_string(p.next) + (p.last ? " last" : ""));
    // The link is held while the window shows the progress.
    EXPECT_TRUE(LockGate().Busy());
  });

  EXPECT_EQ(r.status, kStatusSuccess);
  EXPECT_FALSE(r.notStored);
  EXPECT_EQ(r.blocks, 3);
  EXPECT_EQ(r.stored, 60);
  EXPECT_EQ(r.next, 61);
  EXPECT_EQ(progress, (std::vector<std::string>{"25 next 26", "50 next 51", "60 next 61", "60 next 61 last"}));
  EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "read records 1 from 0", "read records 1 from 26",
                             "read records 1 from 51", "read records 1 from 61", "end 1", "close"}));
  EXPECT_EQ(ConfigFile->ReadLastRecord(1), "61");
  EXPECT_EQ(Records("ORVO_RECORD").size(), 60u);
}

TEST_F(RecordDownloadTest, ALinkThatDoesNotOpenEmptiesTheTableAndRemembersNothing) {
  Insert(1, 2, "2024-03-04 08:00:00", 1);
  Lock().answers = false;
  const TRecordDownloadResult r = DownloadRecords(5, 100);
  EXPECT_EQ(r.status, kStatusConnectionFailed);
  EXPECT_TRUE(Records("ORVO_RECORD").empty());
  EXPECT_EQ(ConfigFile->ReadLastRecord(1), "");
  EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "close"}));
}

TEST_F(RecordDownloadTest, ARefusedRecordFailsTheDownloadAndIsNotRemembered) {
  ASSERT_TRUE(data->ExecuteSQL(
      "create trigger refuse_30 before insert on ORVO_RECORD when new.recordNo = 30 "
      "begin select raise(abort, 'disk says no'); end"));
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {0, NumberedRecords(26, 25)}});
  const TRecordDownloadResult r = DownloadRecords(0, 500000);
  EXPECT_TRUE(r.notStored);
  EXPECT_NE(r.status, kStatusSuccess);
  EXPECT_EQ(ConfigFile->ReadLastRecord(1), "");
  EXPECT_EQ(Lock().log.back(), "close");
  EXPECT_EQ(Lock().log[Lock().log.size() - 2], "end 1");
}

TEST_F(RecordDownloadTest, AnExchangeFileErrorEndsTheDownloadWithTheLinkClosed) {
  ScriptRecordBlocks({{0, NumberedRecords(1, 25)}, {0, {}, "xml/x5.xml cannot be saved"}});
  EXPECT_THROW(DownloadRecords(0, 500000), std::runtime_error);
  EXPECT_FALSE(LockGate().Busy());
  EXPECT_EQ(Lock().log.back(), "close");
  EXPECT_EQ(Records("ORVO_RECORD").size(), 25u);  // the records before the failure stay
  EXPECT_EQ(ConfigFile->ReadLastRecord(1), "");
}

}  // namespace
}  // namespace orvo
