// A site of the version without named locks opens without a step by the
// operator, on either engine: its one lock made from Orvo.ini's [Sys] and
// its [lockrc] number, a further machine id [lockrc] remembers made a lock of
// its own, every record and backup row the first lock's, Orvo.ini left as
// it was; a later start finds the same locks; a later PC with a lock of its
// own adds it; a download continues from the number the settings held.
#include "app/store/Locks.h"

#include <gtest/gtest.h>

#include "app/store/RecordDownload.h"
#include "app/store/Settings.h"
#include "app/store/UniData.h"
#include "db/CreateDatabase.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedLock.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace orvo {
namespace {

using test::Engine;

// The tables of the previous version: no lock list, records without a lock.
void MakePreviousVersion(db::Connection& c, Engine engine) {
  c.Execute("drop table ORVO_LOCK");
  if (engine == Engine::Server) {
    c.Execute(
        "alter table ORVO_RECORD drop column lockId; alter table ORVO_BACKUPRECORD drop column lockId;"
        "create unique index ORVO_BACKUPRECORD_record on ORVO_BACKUPRECORD(userId, opTime, openType,"
        " (case when opTime = '2000-01-01 00:00:00' then recordNo else -1 end))");
  } else {
    // The file's engine drops no column: the tables are made again as they were.
    c.Execute(
        "create table R (recordNo INTEGER, userId INTEGER, opTime DATETIME, openType INTEGER, station TEXT not null "
        "default ''); drop table ORVO_RECORD; alter table R rename to ORVO_RECORD;"
        "create table B (recordNo INTEGER, userId INTEGER, opTime DATETIME, openType INTEGER);"
        "drop table ORVO_BACKUPRECORD; alter table B rename to ORVO_BACKUPRECORD");
  }
  c.Execute(
      "insert into ORVO_RECORD(recordNo,userId,opTime,openType,station) values (60, 5, '2024-03-04 08:00:00', 1, '');"
      "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values (59, 5, '2024-03-03 08:00:00', 1),"
      " (60, 5, '2024-03-04 08:00:00', 1)");
}

class SiteUpgradeTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // An English site: its locks are "Lock 1" and on.
    std::string settings = "[Language]\nchoice=1\n[Sys]\nport=2\nbaud=9600\ndn=1\nlock=3486\n[lockrc]\n1=61\n3=12\n";
    std::unique_ptr<db::Connection> c;
    if (GetParam() == Engine::Server) {
      ORVO_SKIP_WITHOUT_SERVER();
      server = std::make_unique<test::ServerDatabase>();
      settings += "[db]\nserver=" + server->Text() + "\nstation=\n";
      c = server->Connect();
    } else {
      c = db::Connection::Open(test::InstallDatabase(folder).string(), db::kInstalledKey);
    }
    MakePreviousVersion(*c, GetParam());
    folder.WriteFile("Orvo.ini", settings);
  }

  std::unique_ptr<TData> Start() {
    std::string failure;
    auto data = TData::Create(&failure);
    EXPECT_NE(data, nullptr) << failure;
    return data;
  }

  std::string Scalar(TData& data, const std::string& sql) {
    const auto q = data.NewQuery();
    data.OpenQuery(sql, *q);
    return q->At(0, 0).AsText();
  }

  // Every lock as "name port/baud/machine id type next".
  static std::vector<std::string> Locks() {
    std::vector<std::string> out;
    for (const TSiteLock& l : TLocks().List())
      out.push_back(l.lockName + " " + std::to_string(l.link.port) + "/" + std::to_string(l.link.baudRate) + "/" +
                    std::to_string(l.link.machineId) + " " + std::to_string(l.lockType) + " " +
                    (l.nextRecord ? std::to_string(*l.nextRecord) : "-"));
    return out;
  }

  test::ProgramFolder folder;
  std::unique_ptr<test::ServerDatabase> server;
};

TEST_P(SiteUpgradeTest, TheSettingsBecomeTheSitesLocksAndTheRecordsTheFirstLocks) {
  const std::string settings = folder.ReadFile("Orvo.ini");
  for (int start = 0; start < 2; ++start) {  // the second start finds what the first made
    SCOPED_TRACE(start);
    auto data = Start();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Locks(), (std::vector<std::string>{"Lock 1 2/9600/1 3486 61", "Lock 2 2/9600/3 3486 12"}));
    EXPECT_EQ(CurrentLockName(), "Lock 1");
    EXPECT_EQ(CurrentLink(), (LinkSettings{2, 9600, 1}));
    const std::string first = std::to_string(TLocks().Find("Lock 1")->lockId);
    EXPECT_EQ(Scalar(*data, "select count(*) from ORVO_RECORD where lockId=" + first), "1");
    EXPECT_EQ(Scalar(*data, "select count(*) from ORVO_BACKUPRECORD where lockId=" + first), "2");
    EXPECT_EQ(folder.ReadFile("Orvo.ini"), settings);
  }

  // The download goes on where the settings left it, and the record it
  // read before is no new backup row.
  auto data = Start();
  test::ScriptedLockInGate gate;
  gate.Lock().recordBlocks = {{0, {{"60", "5", "2024-03-04 08:00:00", "1"}, {"61", "6", "2024-03-05 08:00:00", "1"}}},
                              {kStatusNoRecord}};
  const auto lock = TLocks().Current();
  const TRecordDownloadResult r = DownloadRecords(static_cast<std::int32_t>(*lock->nextRecord), kAllRecordsUpper);
  EXPECT_EQ(gate.Lock().recordRequests.front(), (test::RecordRequest{1, 61}));
  EXPECT_EQ(r.backedUp, 1);
  EXPECT_EQ(TLocks().Current()->nextRecord, 62);
}

TEST_P(SiteUpgradeTest, ALaterPcFindsItsLockByPortAndMachineIdOrAddsIt) {
  Start().reset();  // the first PC made the site's locks
  struct Case {
    const char* name;
    const char* sys;
    const char* lockName;
    std::size_t locks;
  } cases[] = {
      {"a PC on the second lock", "port=2\nbaud=9600\ndn=3\n", "Lock 2", 2},
      {"a PC with a door of its own", "port=4\ndn=1\n", "Lock 3", 3},
  };
  const std::string settings = folder.ReadFile("Orvo.ini");
  const std::string db = settings.find("[db]") == std::string::npos ? "" : settings.substr(settings.find("[db]"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.WriteFile("Orvo.ini", std::string("[Language]\nchoice=1\n[Sys]\n") + c.sys + db);
    auto data = Start();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(CurrentLockName(), c.lockName);
    EXPECT_EQ(TLocks().List().size(), c.locks);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SiteUpgradeTest, ::testing::Values(Engine::File, Engine::Server),
                         test::EngineName);

}  // namespace
}  // namespace orvo
