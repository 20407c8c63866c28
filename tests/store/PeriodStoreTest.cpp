// The period store over the scripted lock: the period texts and sets, the
// range download (one link, the table emptied first, the outcome rule,
// stopping, the end of the id range), the listing with the users' names
// and the marks, the write to the lock, and the lock-wide read with its
// second try.
#include "app/store/UniPeriod.h"

#include <gtest/gtest.h>

#include "tests/store/RecordTables.h"

namespace orvo {
namespace {

using Log = std::vector<std::string>;

// Fills the set's leading bytes from the list and leaves the rest zero. The tests read a set as
// three ranges of six bytes each, hour, minute and second of the start and then of the end, so
// Set({123, 0, 0, 23, 59, 59}) fills only the first range.
TPeriodSet Set(std::initializer_list<int> bytes) {
  TPeriodSet set{};
  std::size_t i = 0;
  for (const int b : bytes) set[i++] = static_cast<std::uint8_t>(b);
  return set;
}

// These are the three ranges 08:30:00~12:00:00, 13:00:00~17:45:00 and 20:00:05~22:15:59, as the
// first test spells them out.
const TPeriodSet kWorkday = Set({8, 30, 0, 12, 0, 0, 13, 0, 0, 17, 45, 0, 20, 0, 5, 22, 15, 59});

class PeriodStoreTest : public test::RecordStoreTest {
 protected:
  void SetUp() override {
    RecordStoreTest::SetUp();
    // The base setup can leave data empty, so the query is made only when it exists; the tests use
    // *list without a check.
    if (data) list = data->NewQuery();
  }

  void AddUser(int number, const std::string& name, const std::string& sex) {
    // userName gets the number as well. Name and sex go through QuoteText, so a quote in them
    // stays part of the text.
    ASSERT_TRUE(data->ExecuteSQL("insert into ORVO_USERINFO(userId,userName,realName,userSex) values(" +
                                 std::to_string(number) + "," + std::to_string(number) + "," + QuoteText(name) +
                                 "," + QuoteText(sex) + ")"));
  }

  // Inserts a row straight into the table without touching the lock. Only the id and period1 vary;
  // the other two ranges are fixed.
  void Store(std::uint16_t id, const char* p1 = "08:00:00~12:00:00") {
    TPeriod p;
    p.userId = id;
    p.period1 = p1;
    p.period2 = "13:00:00~18:00:00";
    p.period3 = "00:00:00~00:00:00";
    p.Insert();
  }

  // The listing's rows as "userid | realname | usersex | period1 | period2 | period3".
  std::vector<std::string> Listed(const std::string& condition = "") {
    // Query refills the shared list query in place. Its rows are then walked with the cursor and
    // joined column by column.
    TPeriod().Query(condition, *list);
    std::vector<std::string> rows;
    for (list->First(); !list->Eof(); list->Next()) {
      std::string row;
      // The first column gets no separator because c is 0 there.
      for (int c = 0; c < list->ColumnCount(); ++c) row += (c ? " | " : "") + list->At(list->CurrentRow(), c).AsText();
      rows.push_back(row);
    }
    return rows;
  }

  // Reads the ids as text in ascending order from the table itself, not through the listing.
  std::vector<std::string> StoredIds() { return Rows("select userId from ORVO_PERIOD order by userId"); }

  // Holds the download and listing results. Listed reuses it, so it holds whatever query ran last.
  std::unique_ptr<db::Query> list;
};

TEST_P(PeriodStoreTest, PeriodTextsAndSetsConvertPairByPair) {
  TPeriod p;
  // Each byte becomes two digits and six bytes make one range: 8, 30, 0, 12, 0, 0 gives
  // "08:30:00~12:00:00".
  p.SetPeriods(kWorkday);
  EXPECT_EQ(p.period1, "08:30:00~12:00:00");
  EXPECT_EQ(p.period2, "13:00:00~17:45:00");
  EXPECT_EQ(p.period3, "20:00:05~22:15:59");
  EXPECT_EQ(p.PeriodSet(), kWorkday);

  // A byte above 99 keeps its last two digits.
  p.SetPeriods(Set({123, 200, 255, 99, 100, 0}));
  // 123 gives 23, 200 gives 00 and 255 gives 55, so the range starts at 23:00:55. 99, 100 and 0
  // give the end 99:00:00.
  EXPECT_EQ(p.period1, "23:00:55~99:00:00");

  // Only the digit pairs count, not the separators.
  p.period1 = "01-02-03 04/05/06";
  p.period2 = p.period3 = "00:00:00~00:00:00";
  // The six digit pairs of each text are read in order. The first text gives 1 to 6, and the two
  // all-zero texts fill the rest with zeros.
  EXPECT_EQ(p.PeriodSet(), Set({1, 2, 3, 4, 5, 6}));
}

TEST_P(PeriodStoreTest, APeriodTextThatIsNoTimeRangeIsRefusedBeforeTheLockIsContacted) {
  // The four texts are empty, too short, a letter in place of a digit, and a trailing space in
  // place of a digit.
  for (const char* bad : {"", "08:00:00~12:00", "0a:00:00~12:00:00", "08:00:00~12:00:0 "}) {
    SCOPED_TRACE(bad);
    TPeriod p;
    p.period1 = bad;
    p.period2 = p.period3 = "00:00:00~00:00:00";
    EXPECT_THROW(p.WriteToLock(), std::invalid_argument);
  }
  // Nothing is logged for any of the four texts, so the check comes before the link is opened.
  EXPECT_TRUE(Lock().log.empty());
}

TEST_P(PeriodStoreTest, ARangeIsReadOverOneLinkIdByIdIntoAnEmptiedTable) {
  Store(5);  // an old row, gone with the new download
  // The lock knows ids 61 and 63 and has nothing for 62 and 64.
  Lock().periods[61] = kWorkday;
  Lock().periods[63] = Set({123, 0, 0, 23, 59, 59});
  // Only 61 gets a user row, so 63 is listed with an empty name and sex.
  AddUser(61, "Wang", "m");
  std::vector<std::string> progress;
  // The callback runs after each id with the id, the ids read, the total and the rows found so
  // far. Returning true goes on. Busy() inside it shows that the single link stays held across the
  // whole range.
  const DeviceStatus status = TPeriod().DownloadRange(*list, 61, 64, [&](const TPeriodDownloadProgress& p) {
    progress.push_back(std::to_string(p.userId) + ": " + std::to_string(p.done) + "/" + std::to_string(p.total) +
                       " found " + std::to_string(p.found));
    EXPECT_TRUE(LockGate().Busy());
    return true;
  });

  // One known id among refused ones is a success.
  EXPECT_EQ(status, kStatusSuccess);
  // All four reads share one open and one close.
  EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "read periods 1 of 61", "read periods 1 of 62",
                             "read periods 1 of 63", "read periods 1 of 64", "close"}));
  // found counts stored rows: 1 after 61, still 1 after the refused 62, then 2 after 63.
  EXPECT_EQ(progress, (std::vector<std::string>{"61: 1/4 found 1", "62: 2/4 found 1", "63: 3/4 found 2",
                                                "64: 4/4 found 2"}));
  // The target lists every row; a user the user table lacks has no name.
  ASSERT_TRUE(list->IsOpen());
  EXPECT_EQ(list->RowCount(), 2);
  // The first byte 123 of id 63 lists as 23, as in the first test.
  EXPECT_EQ(Listed(), (std::vector<std::string>{
                          "61 | Wang | m | 08:30:00~12:00:00 | 13:00:00~17:45:00 | 20:00:05~22:15:59",
                          "63 |  |  | 23:00:00~23:59:59 | 00:00:00~00:00:00 | 00:00:00~00:00:00"}));
}

TEST_P(PeriodStoreTest, WithoutAnyRowTheDownloadGivesTheLastIdsStatusOrTheFailedLink) {
  struct Case {
    const char* what;
    bool answers;
    std::deque<DeviceStatus> reads;
    DeviceStatus status;
  };
  // When no row was stored, the outcome is the status of the last id read. Three unused ids give
  // IdNotUsed. Two unused ids and then a timeout give Timeout. A lock that does not answer gives
  // ConnectionFailed.
  const Case cases[] = {
      {"every id unused", true, {}, kStatusIdNotUsed},
      {"the last id timed out", true, {kStatusIdNotUsed, kStatusIdNotUsed, kStatusTimeout}, kStatusTimeout},
      {"the lock switched off", false, {}, kStatusConnectionFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Row 7 goes back in before each case, so each case shows the table being emptied even when
    // nothing is read or the link fails.
    Store(7);
    Lock().answers = c.answers;
    Lock().readPeriodAnswers = c.reads;
    EXPECT_EQ(TPeriod().DownloadRange(*list, 1, 3), c.status);
    EXPECT_TRUE(StoredIds().empty());
    EXPECT_TRUE(list->IsOpen());
    EXPECT_EQ(list->RowCount(), 0);
  }
  // Even a failed open ends with a close.
  EXPECT_EQ(Lock().log.back(), "close");
}

TEST_P(PeriodStoreTest, AStoppedDownloadKeepsWhatItReadAndAppliesTheOutcomeRuleToIt) {
  Lock().periods[2] = kWorkday;
  Lock().periods[9] = kWorkday;
  // Returns a callback that answers false once done reaches ids, so exactly that many ids are
  // read.
  const auto stopAfter = [](int ids) {
    return [ids](const TPeriodDownloadProgress& p) { return p.done < ids; };
  };
  // Ids 1, 2 and 3 are read. Id 2 is known, which makes the stop a success, and id 9 is never
  // reached.
  EXPECT_EQ(TPeriod().DownloadRange(*list, 1, 10, stopAfter(3)), kStatusSuccess);
  EXPECT_EQ(StoredIds(), std::vector<std::string>{"2"});
  EXPECT_EQ(Lock().periodReads, (std::vector<std::uint16_t>{1, 2, 3}));
  EXPECT_EQ(Lock().log.back(), "close");

  // Stopped before a known id came: the status of the last id read.
  Lock().periodReads.clear();
  // Ids 3 and 4 are read and neither is known, so the status of id 4 is returned.
  EXPECT_EQ(TPeriod().DownloadRange(*list, 3, 10, stopAfter(2)), kStatusIdNotUsed);
  EXPECT_TRUE(StoredIds().empty());
  EXPECT_EQ(Lock().periodReads, (std::vector<std::uint16_t>{3, 4}));
}

TEST_P(PeriodStoreTest, ARangeEndingAtTheLastIdStopsThere) {
  Lock().periods[65535] = kWorkday;
  // The reads end at 65535. A 16-bit id counter that stepped past it would wrap to 0, and the
  // exact list of reads rules that out.
  EXPECT_EQ(TPeriod().DownloadRange(*list, 65533, 65535), kStatusSuccess);
  EXPECT_EQ(Lock().periodReads, (std::vector<std::uint16_t>{65533, 65534, 65535}));
  EXPECT_EQ(StoredIds(), std::vector<std::string>{"65535"});

  // A first id above the last id throws before the table is touched.
  EXPECT_THROW(TPeriod().DownloadRange(*list, 80, 61), std::invalid_argument);
  EXPECT_EQ(StoredIds(), std::vector<std::string>{"65535"});  // nothing emptied
}

TEST_P(PeriodStoreTest, MarksChooseTheRowsOfTheSelectedListing) {
  // The rows are inserted out of order; the selected listing below returns them ascending.
  for (const std::uint16_t id : {3, 1, 2}) Store(id);
  EXPECT_TRUE(Listed(TPeriod::SelectedCondition()).empty());  // inserted unmarked
  for (const std::uint16_t id : {3, 1}) {
    TPeriod p;
    p.userId = id;
    p.Select();
  }
  const auto ids = [&] {
    std::vector<std::string> out;
    // Keeps the text before the first space, which is the userid column.
    for (const std::string& row : Listed(TPeriod::SelectedCondition())) out.push_back(row.substr(0, row.find(' ')));
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"1", "3"}));
  TPeriod p;
  p.userId = 3;
  p.Unselect();
  EXPECT_EQ(ids(), std::vector<std::string>{"1"});
  TPeriod().UnselectAll();
  EXPECT_TRUE(ids().empty());
  // Three rows remain after every mark is cleared.
  EXPECT_EQ(Listed().size(), 3u);  // the marks choose rows, they remove none
}

TEST_P(PeriodStoreTest, PeriodTextsEnterTheTableOnlyAsQuotedText) {
  Store(1, "O'Neil');delete from ORVO_USERINFO;--");
  // The quote and the statement text are stored exactly as given.
  EXPECT_EQ(Rows("select period1 from ORVO_PERIOD"), std::vector<std::string>{"O'Neil');delete from ORVO_USERINFO;--"});
}

TEST_P(PeriodStoreTest, AWriteUsesALinkOfItsOwnAndPassesTheLocksAnswerOn) {
  TPeriod p;
  p.userId = 62;
  p.SetPeriods(kWorkday);
  // The scripted answers are used one per write.
  Lock().setPeriodAnswers = {kStatusSuccess, kStatusInvalidPeriod};
  EXPECT_EQ(p.WriteToLock(), kStatusSuccess);
  EXPECT_EQ(p.WriteToLock(), kStatusInvalidPeriod);
  // Each write opens and closes a link of its own.
  EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "set periods 1 of 62", "close", "open 1 19200 1",
                             "set periods 1 of 62", "close"}));
  ASSERT_EQ(Lock().periodWrites.size(), 2u);
  EXPECT_EQ(Lock().periodWrites[0].second, kWorkday);
  // Writing to the lock leaves ORVO_PERIOD unchanged.
  EXPECT_TRUE(StoredIds().empty());  // the table shows the last download, not the write

  Lock().log.clear();
  Lock().answers = false;
  EXPECT_EQ(p.WriteToLock(), kStatusConnectionFailed);
  // When the open fails, no set is sent, but the link is still closed.
  EXPECT_EQ(Lock().log, (Log{"open 1 19200 1", "close"}));
}

TEST_P(PeriodStoreTest, TheLockWidePeriodsAreReadWithOneSecondTry) {
  struct Case {
    const char* what;
    bool answers;
    std::deque<DeviceStatus> reads;
    DeviceStatus status;
    Log log;
  };
  // Id 0 stands for the lock-wide periods.
  const Log twoReads{"open 1 19200 1", "read periods 1 of 0", "read periods 1 of 0", "close"};
  const Case cases[] = {
      {"first read", true, {}, kStatusSuccess, {"open 1 19200 1", "read periods 1 of 0", "close"}},
      {"second read", true, {kStatusTimeout}, kStatusSuccess, twoReads},
      {"both refused", true, {kStatusTimeout, kStatusFail}, kStatusFail, twoReads},
      {"lock off", false, {}, kStatusConnectionFailed, {"open 1 19200 1", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lock().log.clear();
    Lock().periods[0] = kWorkday;
    Lock().answers = c.answers;
    Lock().readPeriodAnswers = c.reads;
    // The set starts as 1 followed by zeros, so the next check shows that it stays untouched on
    // failure and is overwritten with periods[0] on success.
    TPeriodSet set = Set({1});
    EXPECT_EQ(ReadLockPeriods(set), c.status);
    EXPECT_EQ(set, c.status == kStatusSuccess ? kWorkday : Set({1}));
    EXPECT_EQ(Lock().log, c.log);
  }
}

ORVO_ON_BOTH_ENGINES(PeriodStoreTest);

}  // namespace
}  // namespace orvo
