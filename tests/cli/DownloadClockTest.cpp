// orvo-cli reads the lock's clock after every download: a clock that is
// off, holds no date or does not answer gets a line on the human output
// and "clockAheadSeconds" in the JSON, per lock with --every-lock; the exit
// code stays the download's, and the clock is set only with --sync-clock.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonValue>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/CliFixture.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

// The lock's clock is read a moment after the PC's.
constexpr int kSlackSeconds = 2;

// Each case brings its own lock; the fixture's stays unused on another port.
class CliClockTest : public CliTest {
 protected:
  // A lock with 60 records on COM1, and the given clock options.
  std::unique_ptr<test::LockSimProcess> LockOnCom1(std::vector<std::string> clock) {
    std::vector<std::string> args{"--records", "60"};
    args.insert(args.end(), clock.begin(), clock.end());
    auto lock = std::make_unique<test::LockSimProcess>(args);
    folder.MapPort(1, lock->PtyPath());
    return lock;
  }
};

TEST_F(CliClockTest, EachKindOfClockInTheJsonAndTheTextWithTheDownloadsExitCode) {
  struct Case {
    const char* what;
    std::vector<std::string> clock;
    std::optional<int> ahead;  // none: null
    const char* state;
    const char* line;  // the line under the summary; "" for none
  };
  const Case cases[] = {
      {"ahead beyond the limit", {"--clock-offset", "600"}, 600, "off",
       "The lock's clock is 10 minutes ahead of this computer."},
      {"behind beyond the limit", {"--clock-offset", "-420"}, -420, "off",
       "The lock's clock is 7 minutes behind this computer."},
      {"within the limit", {"--clock-offset", "30"}, 30, "right", ""},
      {"not a valid date", {"--fault", "bad-clock"}, std::nullopt, "invalid",
       "The lock's clock holds no valid date and time: check its battery and set its clock."},
      {"no reply to the clock", {"--fault", "silent-clock"}, std::nullopt, "no reply",
       "The lock's clock could not be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lock = LockOnCom1(c.clock);

    const CliRun json = Cli({"download", "--all", "--json"});
    EXPECT_EQ(json.code, 0) << json.err;
    EXPECT_TRUE(json.err.empty()) << json.err;
    const QJsonObject j = json.Json();
    EXPECT_EQ(j["outcome"].toString(), "success");
    EXPECT_EQ(j["stored"].toInt(), 60);
    EXPECT_EQ(j["clock"].toString().toStdString(), c.state);
    if (c.ahead) {
      ASSERT_TRUE(j["clockAheadSeconds"].isDouble()) << json.out;
      EXPECT_NEAR(j["clockAheadSeconds"].toInt(), *c.ahead, kSlackSeconds);
    } else {
      EXPECT_TRUE(j.contains("clockAheadSeconds") && j["clockAheadSeconds"].isNull()) << json.out;
    }
    EXPECT_FALSE(j.contains("clockSynced")) << "set only when asked";

    const CliRun text = Cli({"download", "--all"});
    EXPECT_EQ(text.code, 0) << text.err;
    const Lines lines = SplitLines(text.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("downloaded 60 records", 0), 0u) << lines[0];
    EXPECT_EQ(lines.size(), *c.line ? 2u : 1u) << text.out;
    if (*c.line && lines.size() == 2) {
      EXPECT_EQ(lines[1], c.line);
    }
  }
  EXPECT_EQ(test::FolderLockNext(folder / "Orvo_Data.mdb"), "61");
}

// The clock's line does not turn a download's outcome: nothing new is
// still exit code 3, its line on the standard output beside the error.
TEST_F(CliClockTest, NothingNewKeepsItsCodeAndStillTellsOfTheClock) {
  const auto lock = LockOnCom1({"--clock-offset", "-420"});
  ASSERT_EQ(Cli({"download"}).code, 0);
  const CliRun again = Cli({"download"});
  EXPECT_EQ(again.code, 3);
  EXPECT_TRUE(again.OneErrorLine()) << again.err;
  EXPECT_EQ(again.out, "The lock's clock is 7 minutes behind this computer.\n");
}

TEST_F(CliClockTest, TheClockIsSetOnlyWhenAsked) {
  const auto lock = LockOnCom1({"--clock-offset", "-420"});
  const auto ahead = [&] { return Cli({"clock", "--json"}).Json()["aheadSeconds"].toInt(); };

  ASSERT_EQ(Cli({"download"}).code, 0);
  EXPECT_NEAR(ahead(), -420, kSlackSeconds) << "a download alone leaves the clock";

  const CliRun synced = Cli({"download", "--all", "--sync-clock", "--json"});
  EXPECT_EQ(synced.code, 0) << synced.err;
  EXPECT_TRUE(synced.Json()["clockSynced"].toBool());
  EXPECT_NEAR(synced.Json()["clockAheadSeconds"].toInt(), -420, kSlackSeconds) << "as found before the setting";
  EXPECT_NEAR(ahead(), 0, kSlackSeconds);

  const Lines lines = SplitLines(Cli({"download", "--all", "--sync-clock"}).out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "set the lock's clock from this PC");

  // A lock that does not answer is not asked to set its clock either.
  lock->SwitchOff();
  const CliRun off = Cli({"download", "--sync-clock", "--json"});
  EXPECT_EQ(off.code, 4);
  EXPECT_FALSE(off.Json()["clockSynced"].toBool());
  EXPECT_TRUE(off.Json()["clockAheadSeconds"].isNull());
}

TEST_F(CliClockTest, EveryLockHasItsOwnClock) {
  const auto front = LockOnCom1({"--clock-offset", "-420"});
  test::LockSimProcess back({"--records", "60", "--fault", "silent-clock"});
  folder.MapPort(2, back.PtyPath());
  ASSERT_EQ(Cli({"locks", "add", "Back door", "--port", "2"}).code, 0);

  const CliRun json = Cli({"download", "--every-lock", "--all", "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  const QJsonArray locks = json.Json()["locks"].toArray();
  ASSERT_EQ(locks.size(), 2) << json.out;
  EXPECT_NEAR(locks[0].toObject()["clockAheadSeconds"].toInt(), -420, kSlackSeconds);
  EXPECT_EQ(locks[0].toObject()["clock"].toString(), "off");
  EXPECT_TRUE(locks[1].toObject()["clockAheadSeconds"].isNull());
  EXPECT_EQ(locks[1].toObject()["clock"].toString(), "no reply");
  EXPECT_EQ(locks[1].toObject()["stored"].toInt(), 60) << "a silent clock keeps none of the records back";

  const Lines lines = SplitLines(Cli({"download", "--every-lock", "--all", "--sync-clock"}).out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "The lock's clock is 7 minutes behind this computer.");
  EXPECT_EQ(lines[2], "set the lock's clock from this PC");
  EXPECT_EQ(lines[3].rfind("downloaded 60 records from \"Back door\"", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "The lock's clock could not be read.");
  EXPECT_EQ(lines[5], "set the lock's clock from this PC");
  EXPECT_NEAR(Cli({"clock", "--json"}).Json()["aheadSeconds"].toInt(), 0, kSlackSeconds) << "the first lock's";
}

}  // namespace
}  // namespace orvo
