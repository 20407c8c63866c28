// orvo-cli at a site with two doors: two simulated locks, both machine id 1,
// on two ports, 60 records each, 20 of them the same events at both doors
// (the same user, time and open type). The lock list, --lock, and a
// download of every lock, each lock keeping its records and its number.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <filesystem>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "db/Database.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/SiteLocks.h"
#include "tests/support/TestServer.h"

namespace orvo {
namespace {

constexpr int kRecords = 60;
constexpr int kSameAtBothDoors = 20;

// A lock's state files for orvo-locksim --state: records 1 to 60; the first
// 20 are the same events at every door, the others are the door's own
// (users from ownUsers on, another day).
std::vector<std::string> LockWithRecords(const test::TempDir& dir, const std::string& name, int ownUsers) {
  dir.WriteFile(name + ".state", "orvo-locksim-state 1\nend\n");
  std::string records = "orvo-locksim-records 1\ncount " + std::to_string(kRecords) + "\n";
  for (int n = 1; n <= kRecords; ++n) {
    const bool shared = n <= kSameAtBothDoors;
    const int user = shared ? 100 + n : ownUsers + n;
    const std::string day = shared ? "2024-03-04" : "2024-03-0" + std::to_string(ownUsers / 100);
    const std::string minute = (n <= 10 ? "0" : "") + std::to_string(n - 1);
    records += std::to_string(n) + " " + std::to_string(user) + " 1 " + day + " 08:" + minute + ":00\n";
  }
  dir.WriteFile(name + ".state.records", records + "end\n");
  return {"--state", (dir / (name + ".state")).string()};
}

// The state files come before the locks that load them.
struct StateFolder {
  test::TempDir states;
};

class SiteLocksTest : private StateFolder, public CliTest {
 protected:
  SiteLocksTest() : CliTest(LockWithRecords(states, "front", 500)), back(LockWithRecords(states, "back", 600)) {
    folder.MapPort(2, back.PtyPath());
    // An English site: its first lock is "Lock 1".
    folder.WriteFile("Orvo.ini", "[Language]\nchoice=1\n");
  }

  // The site's second lock, the first being "Lock 1" made from Orvo.ini
  // (COM1) at the first run.
  void AddBackDoor() {
    const CliRun added = Cli({"locks", "add", "Back door", "--port", "2"});
    ASSERT_EQ(added.code, 0) << added.err;
  }

  std::vector<std::string> Rows(const std::string& sql) const {
    auto c = db::Connection::Open((folder / "Orvo_Data.mdb").string(), db::kInstalledKey);
    db::Query q(*c);
    q.SetSql(sql);
    q.Open();
    std::vector<std::string> rows;
    for (std::int64_t r = 0; r < q.RowCount(); ++r) {
      std::string row;
      for (int col = 0; col < q.ColumnCount(); ++col) row += (col ? " | " : "") + q.At(r, col).AsText();
      rows.push_back(row);
    }
    return rows;
  }

  // Backup rows per lock, by the lock's name.
  std::vector<std::string> BackupPerLock() const {
    return Rows(
        "select l.lockName, count(*) from ORVO_BACKUPRECORD b join ORVO_LOCK l on l.lockId=b.lockId "
        "group by l.lockName order by l.lockName");
  }

  std::string Next(const std::string& lock) const { return test::FolderLockNext(folder / "Orvo_Data.mdb", lock); }

  test::LockSimProcess back;
};

TEST_F(SiteLocksTest, EveryLockIsStoredApartAndRemembersItsOwnNumber) {
  AddBackDoor();
  const CliRun first = Cli({"download", "--every-lock", "--json"});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(first.err.empty()) << first.err;
  const QJsonObject j = first.Json();
  EXPECT_EQ(j["outcome"].toString(), "success");
  const QJsonArray locks = j["locks"].toArray();
  ASSERT_EQ(locks.size(), 2) << first.out;
  const struct {
    const char* name;
    std::string device;
  } expected[] = {{"Lock 1", sim.PtyPath()}, {"Back door", back.PtyPath()}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(expected[k].name);
    const QJsonObject lock = locks[k].toObject();
    EXPECT_EQ(lock["lock"].toString(), expected[k].name);
    EXPECT_EQ(lock["device"].toString().toStdString(), expected[k].device);
    EXPECT_EQ(lock["outcome"].toString(), "success");
    EXPECT_EQ(lock["exitCode"].toInt(), 0);
    EXPECT_EQ(lock["stored"].toInt(), kRecords);
    EXPECT_EQ(lock["backedUp"].toInt(), kRecords) << "the same event at the other door is another record";
    EXPECT_EQ(lock["next"].toInt(), kRecords + 1);
  }
  EXPECT_EQ(BackupPerLock(), (std::vector<std::string>{"Back door | 60", "Lock 1 | 60"}));
  EXPECT_EQ(Rows("select count(*) from ORVO_RECORD"), std::vector<std::string>{"120"}) << "both locks listed";
  EXPECT_EQ(Next("Lock 1"), "61");
  EXPECT_EQ(Next("Back door"), "61");

  // Nothing new at either door: one line each, and no failure.
  const CliRun second = Cli({"download", "--every-lock"});
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_TRUE(second.err.empty()) << second.err;
  const Lines lines = SplitLines(second.out);
  ASSERT_EQ(lines.size(), 2u) << second.out;
  EXPECT_EQ(lines[0].rfind("\"Lock 1\": no record", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("\"Back door\": no record", 0), 0u) << lines[1];
  EXPECT_EQ(Rows("select count(*) from ORVO_BACKUPRECORD"), std::vector<std::string>{"120"});
}

TEST_F(SiteLocksTest, ALockThatIsOffIsReportedAndTheOthersAreStored) {
  AddBackDoor();
  back.SwitchOff();
  const CliRun r = Cli({"download", "--every-lock", "--json"});
  EXPECT_EQ(r.code, 4);
  EXPECT_TRUE(r.OneErrorLine()) << r.err;
  EXPECT_NE(r.err.find("\"Back door\": no link"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 of 2 locks failed"), std::string::npos) << r.err;
  const QJsonObject j = r.Json();
  EXPECT_EQ(j["outcome"].toString(), "no link");
  const QJsonArray locks = j["locks"].toArray();
  ASSERT_EQ(locks.size(), 2) << r.out;
  EXPECT_EQ(locks[0].toObject()["stored"].toInt(), kRecords);
  EXPECT_EQ(locks[1].toObject()["outcome"].toString(), "no link");
  EXPECT_EQ(locks[1].toObject()["exitCode"].toInt(), 4);
  EXPECT_EQ(BackupPerLock(), std::vector<std::string>{"Lock 1 | 60"});
  EXPECT_EQ(Next("Lock 1"), "61");
  EXPECT_EQ(Next("Back door"), "") << "a lock that did not answer remembers nothing";

  // On again: the door left out is read, the other has nothing new.
  back.SwitchOn();
  const CliRun again = Cli({"download", "--every-lock", "--json"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.Json()["locks"].toArray()[0].toObject()["outcome"].toString(), "no record");
  EXPECT_EQ(again.Json()["locks"].toArray()[1].toObject()["stored"].toInt(), kRecords);
  EXPECT_EQ(BackupPerLock(), (std::vector<std::string>{"Back door | 60", "Lock 1 | 60"}));
}

// --lock takes the lock's link settings and its remembered number; every
// JSON result names its lock.
TEST_F(SiteLocksTest, LockChoosesTheDoorForOneRun) {
  AddBackDoor();
  const CliRun back1 = Cli({"download", "--lock", "Back door", "--json"});
  ASSERT_EQ(back1.code, 0) << back1.err;
  EXPECT_EQ(back1.Json()["lock"].toString(), "Back door");
  EXPECT_EQ(back1.Json()["device"].toString().toStdString(), back.PtyPath());
  EXPECT_EQ(back1.Json()["stored"].toInt(), kRecords);
  EXPECT_EQ(Next("Back door"), "61");
  EXPECT_EQ(Next("Lock 1"), "") << "the current lock was not read";

  // Without --lock: this PC's current lock, from its own number (none yet).
  const CliRun current = Cli({"download", "--json"});
  ASSERT_EQ(current.code, 0) << current.err;
  EXPECT_EQ(current.Json()["lock"].toString(), "Lock 1");
  EXPECT_EQ(current.Json()["from"].toInt(), 0);
  EXPECT_EQ(current.Json()["stored"].toInt(), kRecords);
  EXPECT_EQ(BackupPerLock(), (std::vector<std::string>{"Back door | 60", "Lock 1 | 60"}));

  const CliRun nothingNew = Cli({"download", "--lock", "Back door", "--json"});
  EXPECT_EQ(nothingNew.code, 3);
  EXPECT_EQ(nothingNew.Json()["from"].toInt(), 61);

  // The link settings still serve one run: the back door's name, the front
  // door's port.
  const CliRun overridden = Cli({"status", "--lock", "Back door", "--port", "1", "--json"});
  EXPECT_EQ(overridden.code, 0) << overridden.err;
  EXPECT_EQ(overridden.Json()["lock"].toString(), "Back door");
  EXPECT_EQ(overridden.Json()["device"].toString().toStdString(), sim.PtyPath());
  EXPECT_EQ(Rows("select portNo from ORVO_LOCK where lockName='Back door'"), std::vector<std::string>{"2"});

  for (const char* command : {"download", "users", "clock", "status"}) {
    SCOPED_TRACE(command);
    const CliRun unknown = Cli({command, "--lock", "Side door", "--json"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.OneErrorLine()) << unknown.err;
    EXPECT_NE(unknown.err.find("no lock named \"Side door\""), std::string::npos) << unknown.err;
    EXPECT_EQ(unknown.Json()["outcome"].toString(), "unknown lock");
  }
}

TEST_F(SiteLocksTest, TheLockListIsChangedAndRefusesWhatWouldBreakIt) {
  const CliRun added =
      Cli({"locks", "add", "Back door", "--port", "2", "--baud", "9600", "--machine-id", "7", "--lock-type", "3407"});
  ASSERT_EQ(added.code, 0) << added.err;
  EXPECT_EQ(Rows("select lockName, portNo, baudRate, machineId, lockType, nextRecord from ORVO_LOCK order by lockId"),
            (std::vector<std::string>{"Lock 1 | 1 | 19200 | 1 | 3418 | ", "Back door | 2 | 9600 | 7 | 3407 | "}));
  const CliRun defaults = Cli({"locks", "add", "Gate", "--port", "3", "--json"});
  ASSERT_EQ(defaults.code, 0) << defaults.err;
  EXPECT_EQ(defaults.Json()["baud"].toInt(), 19200);
  EXPECT_EQ(defaults.Json()["machineId"].toInt(), 1);
  EXPECT_EQ(defaults.Json()["lockType"].toInt(), 3418);

  const struct {
    QStringList args;
    const char* says;
  } refused[] = {
      {{"locks", "add", "Gate", "--port", "4"}, "exists already"},
      {{"locks", "add", "  ", "--port", "4"}, "needs a name"},
      {{"locks", "rename", "Gate", "Back door"}, "exists already"},
      {{"locks", "rename", "Side door", "Garden"}, "no lock named \"Side door\""},
      {{"locks", "remove", "Side door"}, "no lock named \"Side door\""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun r = Cli(c.args + QStringList{"--json"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.OneErrorLine()) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.Json()["outcome"].toString(), "lock list refused");
  }

  // The gate's records stay when the gate goes.
  ASSERT_EQ(Cli({"locks", "rename", "Gate", "Garden gate"}).code, 0);
  folder.MapPort(3, sim.PtyPath());
  ASSERT_EQ(Cli({"download", "--lock", "Garden gate"}).code, 0);
  ASSERT_EQ(Cli({"locks", "remove", "Garden gate"}).code, 0);
  EXPECT_EQ(Rows("select count(*) from ORVO_BACKUPRECORD where lockId=3"), std::vector<std::string>{"60"});

  // This PC's current lock goes: the site's first remaining one takes its
  // place; the last lock stays.
  const CliRun removeCurrent = Cli({"locks", "remove", "Lock 1"});
  ASSERT_EQ(removeCurrent.code, 0) << removeCurrent.err;
  EXPECT_NE(removeCurrent.out.find("current lock is now \"Back door\""), std::string::npos) << removeCurrent.out;
  EXPECT_EQ(IniFile(folder / "Orvo.ini").ReadString("Sys", "lockname", ""), "Back door");
  const CliRun last = Cli({"locks", "remove", "Back door"});
  EXPECT_EQ(last.code, 2);
  EXPECT_NE(last.err.find("last lock cannot be removed"), std::string::npos) << last.err;

  const CliRun list = Cli({"locks", "--json"});
  ASSERT_EQ(list.code, 0) << list.err;
  const QJsonArray locks = list.Json()["locks"].toArray();
  ASSERT_EQ(locks.size(), 1);
  EXPECT_EQ(locks[0].toObject()["lock"].toString(), "Back door");
  EXPECT_TRUE(locks[0].toObject()["current"].toBool());
  EXPECT_TRUE(locks[0].toObject()["next"].isNull());
}

// A site of the version before named locks moved onto a server with
// orvo-mkdb --copy-from: the copy has no lock and its records carry lock 0;
// the first start on the server (here a run of orvo-cli) makes the site's
// first lock from Orvo.ini, with the number [lockrc] remembered, and gives
// it every copied record; a lock added later gets the next id.
class CopiedSiteTest : public CliTest {};

TEST_F(CopiedSiteTest, TheFirstStartOnTheServerGivesTheCopiedRecordsToTheFirstLock) {
  ORVO_SKIP_WITHOUT_SERVER();
  test::ServerDatabase server(false);
  const std::filesystem::path file = folder / "Orvo_Data.mdb";
  db::Connection::Open(file.string(), db::kInstalledKey)
      ->Execute(
          "drop table ORVO_LOCK;"
          "drop table ORVO_BACKUPRECORD;"
          "create table ORVO_BACKUPRECORD (recordNo INTEGER, userId INTEGER, opTime DATETIME, openType INTEGER);"
          "insert into ORVO_BACKUPRECORD values (1, 5, '2011-03-05 14:07:09', 1), (2, 7, '2011-03-05 15:00:00', 3);");
  folder.WriteFile("Orvo.ini", "[Language]\nchoice=1\n[Sys]\nport=1\nbaud=19200\ndn=1\n[lockrc]\n1=41\n");

  QProcess mkdb;
  mkdb.start(QString::fromStdString((test::BuildProgramDir() / "orvo-mkdb").string()),
             QStringList{"--copy-from", QString::fromStdString(file.string()), "--server",
                         QString::fromStdString(server.Text())});
  ASSERT_TRUE(mkdb.waitForFinished(60000));
  ASSERT_EQ(mkdb.exitCode(), 0) << mkdb.readAllStandardError().toStdString();

  folder.WriteFile("Orvo.ini", folder.ReadFile("Orvo.ini") + "[db]\nserver=" + server.Text() + "\n");
  const CliRun first = Cli({"locks", "--json"});
  ASSERT_EQ(first.code, 0) << first.err;
  const QJsonArray locks = first.Json()["locks"].toArray();
  ASSERT_EQ(locks.size(), 1) << first.out;
  EXPECT_EQ(locks[0].toObject()["lock"].toString(), "Lock 1");
  EXPECT_EQ(locks[0].toObject()["next"].toInt(), 41);

  auto c = server.Connect();
  const auto rows = [&c](const std::string& sql) {
    db::Query q(*c);
    q.SetSql(sql);
    q.Open();
    return q.At(0, 0).AsText();
  };
  EXPECT_EQ(rows("select string_agg(distinct lockId::text, ',') from ORVO_BACKUPRECORD"), "1");
  ASSERT_EQ(Cli({"locks", "add", "Back door", "--port", "2"}).code, 0);
  EXPECT_EQ(rows("select lockId from ORVO_LOCK where lockName='Back door'"), "2");

  // The lock's next download starts at the number remembered before.
  const CliRun download = Cli({"download", "--json"});
  ASSERT_EQ(download.code, 0) << download.err;
  EXPECT_EQ(download.Json()["from"].toInt(), 41);
  EXPECT_EQ(download.Json()["stored"].toInt(), 20);
  EXPECT_EQ(rows("select count(*) from ORVO_BACKUPRECORD where lockId=1"), "22");
}

}  // namespace
}  // namespace orvo
