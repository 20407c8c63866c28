// Before the lock's records are erased: whether it holds records that were
// never downloaded, told by one block read from the remembered number,
// without storing anything.
#include <gtest/gtest.h>

#include "app/store/LockGate.h"
#include "app/store/Settings.h"
#include "common/IniFile.h"
#include "tests/store/RecordTables.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

using test::NumberedRecords;
using test::ScriptedBlock;
using Log = std::vector<std::string>;

class UndownloadedRecordsTest : public test::RecordStoreTest {};

TEST_P(UndownloadedRecordsTest, OneBlockFromTheRememberedNumberTells) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> remembered;  // the lock's next number, if any
    ScriptedBlock answer;
    std::int32_t askedFrom;
    DeviceStatus status;
    bool undownloaded;
  } cases[] = {
      {"never downloaded, records in the lock", std::nullopt, {0, NumberedRecords(1, 25)}, 0, 0, true},
      {"never downloaded, an empty lock", std::nullopt, {kStatusNoRecord}, 0, 0, false},
      {"records after the last download", 61, {0, NumberedRecords(61, 3)}, 61, 0, true},
      {"everything downloaded", 61, {kStatusNoRecord}, 61, 0, false},
      {"a block without records", 61, {0}, 61, 0, false},
      {"a number the frame cannot carry", 5000000, {kStatusNoRecord}, 4194303, 0, false},
      // What the lock does not tell is taken to be at stake.
      {"a lock falling silent", 61, {kStatusTimeout}, 61, kStatusTimeout, true},
      {"a lock refusing", 61, {kStatusFail}, 61, kStatusFail, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SetLockNext(c.remembered);
    Insert(900, 1, "2024-01-01 00:00:00", 1);  // the working table of an earlier download
    ScriptRecordBlocks({c.answer});
    Lock().log.clear();

    bool undownloaded = !c.undownloaded;
    EXPECT_EQ(CheckUndownloadedRecords(undownloaded), c.status);
    EXPECT_EQ(undownloaded, c.undownloaded);
    EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "read records 1 from " + std::to_string(c.askedFrom), "end 1",
                               "close"}));
    EXPECT_EQ(Records("ORVO_RECORD"), std::vector<std::string>{"900 | 1 | 2024-01-01 00:00:00 | 1"})
        << "the check stores nothing";
    EXPECT_TRUE(Records("ORVO_BACKUPRECORD").empty());
    ASSERT_TRUE(data->ExecuteSQL("delete from ORVO_RECORD"));
  }
}

TEST_P(UndownloadedRecordsTest, ALinkThatDoesNotOpenIsConnectionFailed) {
  Lock().answers = false;
  bool undownloaded = false;
  EXPECT_EQ(CheckUndownloadedRecords(undownloaded), kStatusConnectionFailed);
  EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "close"}));
}

ORVO_ON_BOTH_ENGINES(UndownloadedRecordsTest);

}  // namespace
}  // namespace orvo
#include "tests/support/SiteLocks.h"
