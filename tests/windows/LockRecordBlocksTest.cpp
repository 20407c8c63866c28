// How the Lock Record window's download ends on answers the simulated lock
// does not give: blocks without records, blocks that do not advance, and
// each kind of status after stored blocks. The lock is the scripted lock.
#include "app/windows/UniLockRecord.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "app/ui/UniShowMessage.h"
#include "tests/support/LinkStateLog.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/ScriptedLock.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

using test::NumberedRecords;
using test::ScriptedBlock;

struct Case {
  const char* what;
  int from;  // the range from..to; all records when from is negative
  int to;
  std::vector<ScriptedBlock> blocks;
  QStringList notices;
  std::int64_t rows;
  std::int64_t backup;
  const char* lastRecord;
  std::vector<std::int32_t> requests;
};

// For the first case: an all-records download starts its request at 0 and the block brings records
// 1 to 25. The second request then starts at 26, which is also remembered, and the empty block
// ends the download. In "a block that goes back" the repeated block still reaches the list (50
// rows), but the backup holds 25 and no third request follows.
std::vector<Case> Cases() {
  return {
      {"an empty block after records", -1, 0, {{0, NumberedRecords(1, 25)}, {0}},
       {"success"}, 25, 25, "26", {0, 26}},
      {"an empty first block", 5, 100, {{0}}, {"no record"}, 0, 0, "5", {5}},
      {"a block that goes back", -1, 0, {{0, NumberedRecords(1, 25)}, {0, NumberedRecords(1, 25)}},
       {"success"}, 50, 25, "26", {0, 26}},
      {"the lock's own failure after records", -1, 0, {{0, NumberedRecords(1, 25)}, {1}},
       {"success"}, 25, 25, "26", {0, 26}},
      {"the lock's own failure at once", -1, 0, {{1}}, {"Fail"}, 0, 0, "0", {0}},
      {"silence after records", 3, 100, {{0, NumberedRecords(3, 25)}, {8}},
       {"Timeout"}, 25, 25, "28", {3, 28}},
      {"silence at once", 3, 100, {{8}}, {"Timeout"}, 0, 0, "3", {3}},
  };
}

// The table name is pasted into the statement, so only fixed table names are passed here.
std::int64_t Count(TData& data, const char* table) {
  const auto q = data.NewQuery();
  data.OpenQuery(std::string("select count(*) from ") + table, *q);
  return q->At(0, 0).AsInteger();
}

TEST(LockRecordBlocksTest, EveryDownloadEndsWithTheRightOutcome) {
  // Each case gets its own program, scripted lock and window, so no record, backup or remembered
  // number carries over from the case before.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    test::LockedProgram program({"--records", "0"});
    test::ScriptedLockInGate gate;
    TfrmLockRecord w;
    w.show();
    if (c.from < 0) {
      w.findChild<QRadioButton*>("rbAll")->click();
    } else {
      w.findChild<QSpinBox*>("eMinRecord")->setValue(c.from);
      w.findChild<QSpinBox*>("eMaxNo")->setValue(c.to);
    }
    // The blocks are given after the range is chosen and before the click, and the lock answers
    // with them in this order.
    gate.Lock().recordBlocks.assign(c.blocks.begin(), c.blocks.end());
    {
      // Scoped to the click, so the log holds only the notices of this download.
      test::NoticeLog notices;
      w.findChild<QPushButton*>("btnDownload")->click();
      EXPECT_EQ(notices.Messages(), c.notices);
    }
    std::vector<std::int32_t> requests;
    // Only the first value of each request pair, its start number, is compared.
    for (const auto& r : gate.Lock().recordRequests) requests.push_back(r.first);
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(Count(*program.data, "ORVO_RECORD"), c.rows);
    EXPECT_EQ(Count(*program.data, "ORVO_BACKUPRECORD"), c.backup);
    EXPECT_EQ(test::LockNext(), c.lastRecord);
  }
}

// Starts a download of all records in a fresh window over the scripted lock.
struct ScriptedDownload {
  // Every member is built before this body runs, so the blocks go to an existing scripted lock and
  // the window is shown over the test program.
  explicit ScriptedDownload(std::vector<ScriptedBlock> blocks) {
    gate.Lock().recordBlocks.assign(blocks.begin(), blocks.end());
    w.show();
    w.findChild<QRadioButton*>("rbAll")->click();
  }
  void Click() { w.findChild<QPushButton*>("btnDownload")->click(); }

  // Declared first, so the program is made before the gate and the window declared after it, and
  // destroyed after them.
  test::LockedProgram program{{"--records", "0"}};
  test::ScriptedLockInGate gate;
  TfrmLockRecord w;
  std::vector<bool> linkStates;
  // Declared after linkStates, which it is given, so that vector exists before the log is built.
  test::LinkStateLog linkLog{linkStates};  // in place of the main window
};

TEST(LockRecordBlocksTest, TheBackupIsMadeBeforeSuccessIsShown) {
  ScriptedDownload d({{0, NumberedRecords(1, 25)}, {11}});
  // Stays -1 if the success message is never shown, which fails the check below.
  std::int64_t backupWhileShown = -1;
  QString shown;
  test::ModalAnswer answer([&](QWidget* tip) {
    shown = qobject_cast<TfrmMessage*>(tip)->Message;
    // Counted while the message is still open, so 25 here proves the backup was written before
    // success was shown.
    backupWhileShown = Count(*d.program.data, "ORVO_BACKUPRECORD");
  });
  d.Click();
  EXPECT_EQ(shown, "success");
  EXPECT_EQ(backupWhileShown, 25);
}

TEST(LockRecordBlocksTest, ABackupThatFailsShowsItsErrorAndIsNoSuccess) {
  ScriptedDownload d({{0, NumberedRecords(1, 25)}, {11}});
  // Sets the remembered number to 0, so the check below shows that a failed backup leaves it where
  // it was.
  test::SetLockNext(0);
  // Aborts every insert into the backup table with the database's own words, which the notice must
  // then carry.
  ASSERT_TRUE(d.program.data->ExecuteSQL(
      "create trigger refuse_backup before insert on ORVO_BACKUPRECORD "
      "begin select raise(abort, 'database or disk is full'); end"));
  test::NoticeLog notices;
  d.Click();
  ASSERT_EQ(notices.Messages().size(), 1);
  EXPECT_TRUE(notices.Messages()[0].contains("database or disk is full")) << notices.Messages()[0].toStdString();
  EXPECT_FALSE(notices.Messages()[0].contains("success"));
  EXPECT_EQ(Count(*d.program.data, "ORVO_BACKUPRECORD"), 0);
  EXPECT_EQ(test::LockNext(), "0");  // read again next time
  EXPECT_EQ(Count(*d.program.data, "ORVO_RECORD"), 25);  // still listed
  EXPECT_EQ(d.w.PanelText(2), "complated");
}

TEST(LockRecordBlocksTest, ALockAnsweringConnectionFailedReportsTheLinkDown) {
  struct Case {
    const char* what;
    std::vector<ScriptedBlock> blocks;
    QStringList notices;
  };
  const std::vector<Case> cases = {
      {"at once", {{2}}, {"connected fail"}},
      {"after a block", {{0, NumberedRecords(1, 25)}, {2}}, {"success"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDownload d(c.blocks);
    test::NoticeLog notices;
    d.Click();
    EXPECT_EQ(notices.Messages(), c.notices);
    // In both cases the link is reported down exactly once, even after a stored block and a
    // success notice.
    EXPECT_EQ(d.linkStates, std::vector<bool>{false});
  }
}

}  // namespace
}  // namespace orvo
