// Clearing the lock from the command line: only when the lock itself says,
// on the same link just before, that it holds no record the backup lacks;
// and a cleared lock, numbering from 1 again, still has every new record
// found by the next download and nothing stored twice.
#include <gtest/gtest.h>

#include "db/Database.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

// Before the lock starts: its state file, so the test can make it record
// new events while it runs.
struct LockStateDir {
  test::TempDir stateDir;
  std::string state = (stateDir / "lock.state").string();
};

class CliClearTest : public LockStateDir, public CliTest {
 protected:
  CliClearTest() : CliTest({"--state", state, "--records", "60"}) {}

  std::int64_t Scalar(const std::string& sql) const {
    auto connection = db::Connection::Open((folder / "Orvo_Data.mdb").string(), db::kInstalledKey);
    db::Query q(*connection);
    q.SetSql(sql);
    q.Open();
    return q.At(0, 0).AsInteger();
  }
  std::int64_t BackupRows() const { return Scalar("select count(*) from ORVO_BACKUPRECORD"); }
  // What the lock holds, from its own state file.
  std::size_t LockRecords() const {
    return SplitLines(stateDir.ReadFile("lock.state.records")).size() - 3;  // header, count, end
  }

  // Events the lock makes now, each by user 7 at the given times.
  void MakeEvents(const Lines& times) {
    std::string log = "orvo-locksim-records 1\ncount " + std::to_string(times.size()) + "\n";
    int n = 0;  // the file's numbers rise; the lock numbers the events itself
    for (const std::string& t : times) log += std::to_string(++n) + " 7 1 " + t + "\n";
    sim.AddRecords(state, log + "end\n");
  }
};

TEST_F(CliClearTest, RecordsNotDownloadedAreNeverCleared) {
  struct Case {
    const char* name;
    QStringList before;  // run first
    Lines newEvents;     // then made by the lock
    std::int64_t undownloaded;
    const char* howMany;
  } cases[] = {
      {"never downloaded: a full block tells no more", {}, {}, 25, "at least 25 records from number 0 on"},
      {"two made since the download",
       {"download"},
       {"2026-01-05 09:00:00", "2026-01-05 09:01:00"},
       2,
       "2 records from number 61 on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.before.isEmpty()) {
      ASSERT_EQ(Cli(c.before).code, 0);
    }
    if (!c.newEvents.empty()) MakeEvents(c.newEvents);
    const std::size_t held = LockRecords();
    const std::int64_t backedUp = BackupRows();
    const std::string next = test::FolderLockNext(folder / "Orvo_Data.mdb");

    const CliRun run = Cli({"clear", "--json"});
    EXPECT_EQ(run.code, 8) << run.err;
    EXPECT_TRUE(run.OneErrorLine()) << run.err;
    EXPECT_NE(run.err.find("records not downloaded, nothing cleared"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.howMany), std::string::npos) << run.err;
    const QJsonObject j = run.Json();
    EXPECT_EQ(j["outcome"].toString(), "not cleared");
    EXPECT_EQ(j["undownloaded"].toInteger(), c.undownloaded);
    EXPECT_FALSE(j["cleared"].toBool());
    EXPECT_EQ(LockRecords(), held) << "the lock keeps every record";
    EXPECT_EQ(BackupRows(), backedUp);
    EXPECT_EQ(test::FolderLockNext(folder / "Orvo_Data.mdb"), next);
  }
}

TEST_F(CliClearTest, DownloadThenClearLosesNothingAndTheNextDownloadFindsTheNewRecords) {
  const CliRun cleared = Cli({"download", "--clear"});
  EXPECT_EQ(cleared.code, 0) << cleared.err;
  const Lines lines = SplitLines(cleared.out);
  ASSERT_EQ(lines.size(), 2u) << cleared.out;
  EXPECT_EQ(lines[0].rfind("downloaded 60 records", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("cleared the records of", 0), 0u) << lines[1];
  EXPECT_EQ(LockRecords(), 0u);
  EXPECT_EQ(BackupRows(), 60);
  EXPECT_EQ(test::FolderLockNext(folder / "Orvo_Data.mdb"), "0") << "the lock numbers from the start again";

  const CliRun nothingNew = Cli({"download"});
  EXPECT_EQ(nothingNew.code, 3) << nothingNew.err;
  EXPECT_EQ(BackupRows(), 60);

  // Numbered 1 and 2 again, as records already in the backup were: both
  // found, stored once, and an empty lock clears again at once.
  MakeEvents({"2026-02-01 10:00:00", "2026-02-01 10:05:00"});
  const CliRun again = Cli({"download", "--clear", "--json"});
  EXPECT_EQ(again.code, 0) << again.err;
  const QJsonObject j = again.Json();
  EXPECT_EQ(j["stored"].toInt(), 2);
  EXPECT_EQ(j["backedUp"].toInt(), 2);
  EXPECT_EQ(j["undownloaded"].toInt(), 0);
  EXPECT_TRUE(j["cleared"].toBool());
  EXPECT_EQ(BackupRows(), 62);
  EXPECT_EQ(Cli({"clear"}).code, 0);
  EXPECT_EQ(Cli({"download"}).code, 3);
  EXPECT_EQ(BackupRows(), 62);
}

TEST_F(CliClearTest, AClearThatCannotCheckClearsNothing) {
  ASSERT_EQ(Cli({"download"}).code, 0);
  sim.SwitchOff();
  const CliRun run = Cli({"clear", "--json"});
  EXPECT_EQ(run.code, 4) << run.err;
  sim.SwitchOn();
  EXPECT_EQ(LockRecords(), 60u);
  EXPECT_EQ(Cli({"download", "--every-lock", "--clear"}).code, 2) << "one lock at a time";
  EXPECT_EQ(LockRecords(), 60u);
}

}  // namespace
}  // namespace orvo
