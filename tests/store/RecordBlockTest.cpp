// One block of a record download: what the lock's block (as QXData hands it
// over in x5.xml) leaves in the working table, the status and the next start
// number. The lock's side is the scripted lock.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/store/LockGate.h"
#include "tests/store/RecordTables.h"

namespace orvo {
namespace {

using test::NumberedRecords;
using test::RecordValues;
using test::ScriptedBlock;

class RecordBlockTest : public test::RecordStoreTest {
 protected:
  struct Result {
    std::uint8_t status;
    std::int32_t next;
    int stored;
  };
  Result Read(TRecord& r, std::int32_t first, std::int32_t upper) {
    // next and stored start at -1, so a value the block never set stands out.
    Result result{0, -1, -1};
    // The link lives only for this one block.
    TLinkSession link;
    result.status = r.ReadRecordBlock(link, first, upper, result.next, result.stored);
    return result;
  }
};

TEST_P(RecordBlockTest, AFullBlockIsStoredAsTheLockSentIt) {
  std::vector<RecordValues> records = NumberedRecords(100, 25);
  records[3] = {"103", "65535", "2009-05-01", "7"};  // a time of midnight comes as the date alone
  // 70000 is kept in its low 16 bits, 70000 − 65536 = 4464, and 300 in its low 8 bits, 300 − 256 =
  // 44, as row 4 shows.
  records[4] = {"104", "70000", "2009-05-01 14:30:00", "300"};  // wider than the fields
  ScriptRecordBlocks({{0, records}});
  // MachineId goes into the request as its first value, (9, 100). It is a global, so it is set
  // back to 1 at the end.
  MachineId = 9;
  TRecord r;
  const Result result = Read(r, 100, 500000);

  EXPECT_EQ(result.status, 0);
  // next is the last stored number plus one: 124 + 1.
  EXPECT_EQ(result.next, 125);
  EXPECT_EQ(result.stored, 25);
  EXPECT_EQ(Lock().recordRequests, (std::vector<test::RecordRequest>{{9, 100}}));
  const auto rows = Records("ORVO_RECORD");
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "100 | 1000 | 2024-03-04 08:00:00 | 1");
  EXPECT_EQ(rows[3], "103 | 65535 | 2009-05-01 00:00:00 | 7");
  EXPECT_EQ(rows[4], "104 | 4464 | 2009-05-01 14:30:00 | 44");  // low 16 and 8 bits
  EXPECT_EQ(rows[24], "124 | 1024 | 2024-03-04 08:24:00 | 4");
  // The object keeps the number of the last record it stored.
  EXPECT_EQ(r.recordNo, 124);
  MachineId = 1;
}

TEST_P(RecordBlockTest, TheUpperNumberEndsTheBlockOnlyOnAnExactMatch) {
  struct Case {
    const char* what;
    std::vector<RecordValues> records;
    std::int32_t upper;
    std::uint8_t status;
    int stored;
    std::int32_t next;
  };
  // An upper number equal to a record number in the block stores up to and including it and gives
  // status 11. Otherwise the whole block is stored with status 0. For example, numbers 2, 4, … 50
  // with upper 7 store all 25 and give next 51.
  const Case cases[] = {
      {"inside the block", NumberedRecords(1, 25), 10, 11, 10, 11},
      {"first of the block", NumberedRecords(30, 25), 30, 11, 1, 31},
      {"last of the block", NumberedRecords(30, 25), 54, 11, 25, 55},
      {"between two numbers", NumberedRecords(2, 25, 2), 7, 0, 25, 51},
      {"below the block", NumberedRecords(30, 25), 3, 0, 25, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data->ExecuteSQL("delete from ORVO_RECORD");
    ScriptRecordBlocks({{0, c.records}});
    TRecord r;
    // Each case starts at the block's first number.
    const Result result = Read(r, std::stoi(c.records[0][0]), c.upper);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.stored, c.stored);
    EXPECT_EQ(result.next, c.next);
    EXPECT_EQ(Records("ORVO_RECORD").size(), static_cast<std::size_t>(c.stored));
  }
}

TEST_P(RecordBlockTest, ABlockWithoutRecordsContinuesAfterTheObjectsLastRecord) {
  // The three scripted blocks are used one per Read.
  ScriptRecordBlocks({{0, {}}, {0, NumberedRecords(31, 10)}, {0, {}}});
  TRecord r;
  // With no records, next is the object's last record plus one, 0 + 1 = 1, not the requested
  // first.
  Result result = Read(r, 0, 500000);  // a fresh object holds record 0
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.stored, 0);
  EXPECT_EQ(result.next, 1);

  Read(r, 1, 500000);
  // After 31 to 40 were stored, the empty block gives 40 + 1 = 41.
  result = Read(r, 41, 500000);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.stored, 0);
  EXPECT_EQ(result.next, 41);
  EXPECT_EQ(Records("ORVO_RECORD").size(), 10u);
}

TEST_P(RecordBlockTest, ALockStatusStoresNothingAndLeavesTheFileUnread) {
  // The file would not even read: only a success makes the store read it.
  folder.WriteFile("xml/x5.xml", "not xml");
  // Whatever the status, next stays at the requested 77 and nothing is stored.
  for (const std::uint8_t status : {8, 11, 1, 254}) {
    SCOPED_TRACE(static_cast<int>(status));
    ScriptRecordBlocks({{status, NumberedRecords(1, 3)}});  // 254 with no library error: the lock's answer
    TRecord r;
    const Result result = Read(r, 77, 500000);
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.next, 77);
    EXPECT_EQ(result.stored, 0);
  }
  EXPECT_TRUE(Records("ORVO_RECORD").empty());
}

// The message of the error a block raises, or "" when it raised none.
template <class Error = std::exception>
std::string ErrorOf(TRecord& r, std::int32_t first) {
  // The template argument limits what is caught. Any other exception leaves the function and fails
  // the test.
  std::int32_t next = 0;
  int stored = 0;
  try {
    TLinkSession link;
    r.ReadRecordBlock(link, first, 500000, next, stored);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST_P(RecordBlockTest, ABadValueEndsTheBlockAndKeepsTheRecordsBeforeIt) {
  struct Case {
    RecordValues bad;
    const char* named;
  };
  // Bad values: a letter in the number, a negative number, an out-of-range number, an empty user
  // id, a user id with a leading space, an impossible date, a date in another form, an empty time
  // and a word as open type.
  const Case cases[] = {
      {{"2x", "5", "2024-03-04 08:00:00", "1"}, "record number \"2x\""},
      {{"-2", "5", "2024-03-04 08:00:00", "1"}, "record number \"-2\""},
      {{"16777216", "5", "2024-03-04 08:00:00", "1"}, "record number \"16777216\""},
      {{"2", "", "2024-03-04 08:00:00", "1"}, "user id \"\""},
      {{"2", " 5", "2024-03-04 08:00:00", "1"}, "user id \" 5\""},
      {{"2", "5", "2024-02-30 08:00:00", "1"}, "time \"2024-02-30 08:00:00\""},
      {{"2", "5", "04/03/2024 08:00:00", "1"}, "time \"04/03/2024 08:00:00\""},
      {{"2", "5", "", "1"}, "time \"\""},
      {{"2", "5", "2024-03-04 08:00:00", "one"}, "open type \"one\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    data->ExecuteSQL("delete from ORVO_RECORD");
    std::vector<RecordValues> records = NumberedRecords(1, 3);
    // Only the middle one of the three records is bad. The first stays stored and the third is
    // never reached.
    records[1] = c.bad;
    ScriptRecordBlocks({{0, records}});
    TRecord r;
    const std::string error = ErrorOf<std::runtime_error>(r, 1);
    // The message names both the bad value and the exchange file.
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_NE(error.find("x5.xml"), std::string::npos) << error;
    EXPECT_EQ(Records("ORVO_RECORD"), std::vector<std::string>{"1 | 1000 | 2024-03-04 08:00:00 | 1"});
  }
}

TEST_P(RecordBlockTest, AnExchangeFileThatDidNotComeRaisesAnErrorNamingIt) {
  struct Case {
    const char* what;
    ScriptedBlock block;
    bool removeFile;
    const char* named;
  };
  // In the first case the status is 0 but no file exists. In the second, status 254 comes with a
  // library message, and the error carries that message.
  const Case cases[] = {
      {"file missing", {0, NumberedRecords(1, 3), ""}, true, "x5.xml"},
      {"library could not write it", {254, {}, "exchange file /x/xml/x5.xml cannot be saved"}, false,
       "exchange file /x/xml/x5.xml cannot be saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.removeFile) std::filesystem::remove(folder / "xml/x5.xml");
    ScriptRecordBlocks({c.block});
    TRecord r;
    const std::string error = ErrorOf(r, 1);
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_TRUE(Records("ORVO_RECORD").empty());
  }
}

TEST_P(RecordBlockTest, ARecordTheDatabaseRefusesIsReportedAndTheOnesBeforeItKept) {
  // The database refuses the insert of record 3 only.
  Refuse("refuse_3", "insert", "ORVO_RECORD", "new.recordNo = 3", "disk says no");
  ScriptRecordBlocks({{0, NumberedRecords(1, 5)}});
  TRecord r;
  // The error has its own type and names the record. Records 1 and 2 stay stored.
  const std::string error = ErrorOf<TRecordNotStored>(r, 1);
  EXPECT_NE(error.find("record 3"), std::string::npos) << error;
  EXPECT_EQ(Records("ORVO_RECORD").size(), 2u);
  // The connection is usable afterwards: no transaction was left open.
  EXPECT_FALSE(data->ADOConn().InTransaction());
  EXPECT_TRUE(data->ExecuteSQL("delete from ORVO_RECORD"));
}

ORVO_ON_BOTH_ENGINES(RecordBlockTest);

}  // namespace
}  // namespace orvo
