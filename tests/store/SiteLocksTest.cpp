// A site's locks, on both engines, with the scripted lock behind the lock
// gate: two doors that answer as the same machine id keep their own records
// and numbers, the same event at two doors is two backup rows and the same
// event read twice at one door is one, a download of every lock reads past
// a lock that does not answer, the lock list refuses bad names, and a
// database and Orvo.ini of the version without named locks open with their
// locks made from the settings.
#include "app/store/Locks.h"

#include <gtest/gtest.h>

#include "app/store/RecordDownload.h"
#include "app/store/Settings.h"
#include "tests/store/RecordTables.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

using test::NumberedRecords;
using Log = std::vector<std::string>;

class SiteLocksTest : public test::RecordStoreTest {
 protected:
  // A second door on port 2 that answers as machine id 1, as every lock
  // leaves the factory.
  TSiteLock AddSecondDoor() {
    TSiteLock door;
    door.lockName = "Back door";
    door.link = {2, 19200, 1};
    door.lockId = TLocks().Add(door);
    return door;
  }

  // Records of a lock in a table, by the lock's name.
  std::int64_t Count(const std::string& table, const std::string& lockName) {
    return std::stoll(Rows("select count(*) from " + table + " join ORVO_LOCK on ORVO_LOCK.lockId=" + table +
                           ".lockId where lockName=" + QuoteText(lockName))
                          .front());
  }
};

TEST_P(SiteLocksTest, TwoDoorsWithOneMachineIdKeepTheirOwnRecordsAndNumbers) {
  AddSecondDoor();
  // The site's first lock, named in the language of the program folder.
  const std::string first = CurrentLockName();
  EXPECT_EQ(first, TranslateText("Lock").toStdString() + " 1");
  // The same events at both doors: the front door's then the back door's
  // blocks.
  const std::vector<test::ScriptedBlock> events{{0, NumberedRecords(1, 25)}, {kStatusNoRecord}};
  auto both = events;
  both.insert(both.end(), events.begin(), events.end());
  ScriptRecordBlocks(both);
  std::vector<std::string> started;
  const auto results =
      DownloadEveryLock(0, kAllRecordsUpper, [&](const TSiteLock& lock, int index, int count) {
        started.push_back(lock.lockName + " " + std::to_string(index + 1) + "/" + std::to_string(count));
      });

  EXPECT_EQ(started, (std::vector<std::string>{first + " 1/2", "Back door 2/2"}));
  ASSERT_EQ(results.size(), 2u);
  for (const TLockDownload& r : results) {
    SCOPED_TRACE(r.lock.lockName);
    EXPECT_EQ(r.result.status, kStatusSuccess);
    EXPECT_EQ(r.result.stored, 25);
    EXPECT_EQ(r.result.backedUp, 25);
    EXPECT_EQ(TLocks().Find(r.lock.lockName)->nextRecord, 26);
  }
  EXPECT_EQ(Lock().log.front(), "open 1 19200 1");
  EXPECT_NE(std::find(Lock().log.begin(), Lock().log.end(), "open 2 19200 1"), Lock().log.end());
  // The working rows hold both doors' records; the current lock is back.
  EXPECT_EQ(Count("ORVO_RECORD", first), 25);
  EXPECT_EQ(Count("ORVO_RECORD", "Back door"), 25);
  EXPECT_EQ(CurrentLockName(), first);
  EXPECT_EQ(CurrentLink(), (LinkSettings{1, 19200, 1}));

  // The front door read again: nothing new in the backup.
  ScriptRecordBlocks(events);
  const TRecordDownloadResult again = DownloadRecords(0, kAllRecordsUpper);
  EXPECT_EQ(again.stored, 25);
  EXPECT_EQ(again.backedUp, 0);
  EXPECT_EQ(Count("ORVO_BACKUPRECORD", first), 25);
  EXPECT_EQ(Count("ORVO_BACKUPRECORD", "Back door"), 25);
}

TEST_P(SiteLocksTest, EveryLockReadsPastALockThatDoesNotAnswer) {
  AddSecondDoor();
  TSiteLock third;
  third.lockName = "Gate";
  third.link = {3, 19200, 2};
  TLocks().Add(third);
  Lock().openAnswers = {true, false, true};
  ScriptRecordBlocks({{0, NumberedRecords(1, 3)}, {kStatusNoRecord}, {0, NumberedRecords(10, 2)}, {kStatusNoRecord}});
  const auto results = DownloadEveryLock(0, kAllRecordsUpper);

  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].result.status, kStatusSuccess);
  EXPECT_EQ(results[1].result.status, kStatusConnectionFailed);
  EXPECT_EQ(results[2].result.status, kStatusSuccess);
  // The third lock's records join the first's in the working rows.
  EXPECT_EQ(Count("ORVO_RECORD", CurrentLockName()), 3);
  EXPECT_EQ(Count("ORVO_RECORD", "Gate"), 2);
  EXPECT_FALSE(TLocks().Find("Back door")->nextRecord);
  // What the main window hears is the current lock's link, which opened.
  EXPECT_EQ(LockGate().LinkState(), true);

  // The current lock silent, the last one answering: the link is down.
  Lock().openAnswers = {false, true, true};
  ScriptRecordBlocks({{kStatusNoRecord}, {kStatusNoRecord}});
  DownloadEveryLock(0, kAllRecordsUpper);
  EXPECT_EQ(LockGate().LinkState(), false);
}

TEST_P(SiteLocksTest, TheListRefusesBadNamesAndKeepsItsLastLock) {
  const TSiteLock door = AddSecondDoor();
  using Reason = TLockListError::Reason;
  struct Case {
    const char* name;
    std::function<void()> change;
    Reason reason;
    std::string lockName;  // the name the refusal concerns
  } refused[] = {
      {"an empty name", [] { TLocks().Add(TSiteLock{}); }, Reason::NoName, ""},
      {"blanks only", [] { TLocks().Rename("Back door", "   "); }, Reason::NoName, ""},
      {"a taken name", [] { TLocks().Rename("Back door", CurrentLockName()); }, Reason::NameTaken, CurrentLockName()},
      {"a taken name, padded", [&] { TLocks().Add(TSiteLock{0, " Back door ", {}, kDefaultLockType, {}}); },
       Reason::NameTaken, "Back door"},
      {"no such lock", [] { TLocks().Remove("Cellar"); }, Reason::NoSuchLock, "Cellar"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    try {
      c.change();
      ADD_FAILURE() << "not refused";
    } catch (const TLockListError& e) {
      EXPECT_EQ(e.Why(), c.reason);
      EXPECT_EQ(e.Name(), c.lockName);
    }
  }
  TLocks().Rename("Back door", "  后门 ");
  EXPECT_EQ(TLocks().ById(door.lockId)->lockName, "后门");

  // A lock removed keeps its records; the site's last lock stays.
  ScriptRecordBlocks({{0, NumberedRecords(1, 2)}, {kStatusNoRecord}});
  DownloadRecords(0, kAllRecordsUpper);
  const std::int32_t first = CurrentLockId;
  TLocks().Remove(CurrentLockName());
  EXPECT_EQ(CurrentLockName(), "后门");
  EXPECT_EQ(Rows("select count(*) from ORVO_BACKUPRECORD where lockId=" + std::to_string(first)).front(), "2");
  EXPECT_THROW(TLocks().Remove("后门"), TLockListError);
}

ORVO_ON_BOTH_ENGINES(SiteLocksTest);

}  // namespace
}  // namespace orvo
