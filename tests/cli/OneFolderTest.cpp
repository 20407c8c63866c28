// Two lock operations from one program folder, as a site runs them: the
// nightly orvo-cli beside another download, on the same port or another.
// The second is refused before it changes anything, and the first stores
// and backs up every record. And a lock whose clock battery is flat: its
// records, whose times are no dates, are each kept.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/IniFile.h"
#include "db/Database.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

std::int64_t Count(const test::ProgramFolder& folder, const std::string& sql) {
  auto db = db::Connection::Open((folder / "Orvo_Data.mdb").string(), "qorvex517");
  db::Query q(*db);
  q.SetSql(sql);
  q.Open();
  return q.At(0, 0).AsInteger();
}

class OneFolderTest : public CliTest {
 protected:
  // A slow lock on COM1 with 300 records: a download takes a few seconds.
  OneFolderTest() : CliTest({"--records", "300", "--delay", "60", "--verbose"}) {
    folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=100\ns_readRecord=100\n");
  }

  // The frames the lock has been sent so far.
  static std::size_t Frames(const test::LockSimProcess& lock) {
    const std::string log = lock.ErrorOutput();
    std::size_t n = 0;
    for (auto at = log.find("locksim: in"); at != std::string::npos; at = log.find("locksim: in", at + 1)) ++n;
    return n;
  }

  // Waits until the lock has been sent a frame after the `before` first.
  static void WaitForAFrame(const test::LockSimProcess& lock, std::size_t before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Frames(lock) <= before && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

TEST_F(OneFolderTest, ASecondDownloadIsRefusedBeforeItChangesAnything) {
  test::LockSimProcess other({"--records", "40", "--verbose"});
  folder.MapPort(2, other.PtyPath());
  struct Case {
    const char* name;
    QStringList second;
  };
  const Case cases[] = {
      {"the same port", {"download", "--json"}},
      {"another port", {"download", "--port", "2", "--json"}},
      {"a user download", {"users", "--port", "2", "--json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = Frames(sim);
    QProcess* first = Start({"download", "--all", "--json"});
    WaitForAFrame(sim, before);
    const CliRun second = Cli(c.second);
    EXPECT_EQ(second.code, 5);
    EXPECT_TRUE(second.OneErrorLine()) << second.err;
    EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;
    EXPECT_EQ(second.Json()["outcome"].toString(), "in use");

    const CliRun done = Finish(first);
    ASSERT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(done.Json()["stored"].toInt(), 300);
    EXPECT_EQ(test::FolderLockNext(folder / "Orvo_Data.mdb"), "301");
  }
  // Every record reached the backup, none twice; the other lock was never
  // spoken to.
  EXPECT_EQ(Count(folder, "select count(*) from ORVO_BACKUPRECORD"), 300);
  EXPECT_EQ(Count(folder, "select count(distinct recordNo) from ORVO_BACKUPRECORD"), 300);
  EXPECT_EQ(other.ErrorOutput().find("locksim: in"), std::string::npos) << other.ErrorOutput();
}

class FlatBatteryTest : public CliTest {
 protected:
  FlatBatteryTest() : CliTest({"--records", "300", "--fault", "bad-time"}) {}
};

TEST_F(FlatBatteryTest, EveryRecordIsKeptAndTheClockIsCalledInvalid) {
  const CliRun download = Cli({"download", "--json"});
  ASSERT_EQ(download.code, 0) << download.err;
  const QJsonObject j = download.Json();
  EXPECT_EQ(j["stored"].toInt(), 300);
  EXPECT_EQ(j["backedUp"].toInt(), 300);
  EXPECT_EQ(j["invalidTimes"].toInt(), 300);
  EXPECT_EQ(Count(folder, "select count(*) from ORVO_BACKUPRECORD"), 300);

  const CliRun summary = Cli({"download", "--all"});
  EXPECT_EQ(summary.code, 0) << summary.err;
  EXPECT_NE(summary.out.find("300 of them have no valid time"), std::string::npos) << summary.out;
  EXPECT_EQ(Count(folder, "select count(*) from ORVO_BACKUPRECORD"), 300) << "nothing twice";

  const CliRun clock = Cli({"clock", "--json"});
  EXPECT_EQ(clock.code, 9);
  EXPECT_TRUE(clock.OneErrorLine()) << clock.err;
  EXPECT_NE(clock.err.find("does not hold a valid date"), std::string::npos) << clock.err;
  EXPECT_EQ(clock.Json()["outcome"].toString(), "clock invalid");
  EXPECT_TRUE(clock.Json()["aheadSeconds"].isNull());
}

}  // namespace
}  // namespace orvo
