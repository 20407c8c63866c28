// The data module over real database files: start-up, its failure, the
// statement helpers. The store shows nothing: the program's entry shows the
// notice of a failed start (tests/main/StartupTest.cpp).
#include "app/store/Locks.h"
#include "app/store/UniData.h"

#include <gtest/gtest.h>

#include <QSysInfo>

#include "app/store/UniPeriod.h"
#include "app/store/UniRecord.h"
#include "db/CreateDatabase.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace orvo {
namespace {

class DataModuleTest : public ::testing::Test {
 protected:
  // Runs the start-up; a failure's reason lands in `failure`.
  std::unique_ptr<TData> Start() {
    failure.clear();
    return TData::Create(&failure);
  }

  test::ProgramFolder folder;
  std::string failure;
};

TEST_F(DataModuleTest, StartsOnTheInstalledDatabaseWithTheDefaults) {
  test::InstallDatabase(folder);
  auto data = Start();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(failure.empty());
  EXPECT_EQ(&Data(), data.get());
  EXPECT_TRUE(data->qryLanguage.IsOpen());
  EXPECT_EQ(data->qryLanguage.FirstLine(), "select * from controlLanguage");
  EXPECT_EQ(std::filesystem::path(data->ADOConn().Path()), folder / "Orvo_Data.mdb");
  EXPECT_EQ(LanguageChoice, 0);
  ASSERT_NE(LanguageFile, nullptr);
  EXPECT_EQ(LanguageFile->Path(), folder / "CHS.ini");
  ASSERT_NE(ConfigFile, nullptr);
  EXPECT_EQ(ConfigFile->Path(), folder / "Orvo.ini");

  data.reset();
  EXPECT_EQ(ConfigFile, nullptr);
  EXPECT_EQ(LanguageFile, nullptr);
  EXPECT_THROW(Data(), std::logic_error);
}

TEST_F(DataModuleTest, TheLanguageChoiceOpensItsFile) {
  test::InstallDatabase(folder);
  folder.WriteFile("Orvo.ini", "[Language]\nchoice=2\n");
  auto data = Start();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(LanguageChoice, 2);
  EXPECT_EQ(LanguageFile->Path(), folder / "ENG.ini");
}

TEST_F(DataModuleTest, AnotherDatabaseFileAndKeyFromTheSettings) {
  const auto other = folder / "site" / "locks.mdb";
  std::filesystem::create_directories(other.parent_path());
  test::MakeDatabase(other, "site key");
  folder.WriteFile("Orvo.ini", "[db]\ndbpath=" + other.string() + "\npassword=site key\n");
  auto data = Start();
  ASSERT_NE(data, nullptr) << failure;
  EXPECT_EQ(std::filesystem::path(data->ADOConn().Path()), other);
}

TEST_F(DataModuleTest, AFailedConnectionGivesItsReasonWithoutTheKeyAndOpensNothing) {
  struct Case {
    const char* what;
    bool install;
    const char* ini;
  };
  const Case cases[] = {
      {"missing file", false, ""},
      {"wrong key", true, "[db]\npassword=not the key\n"},
      {"not a database", false, "[db]\ndbpath=CHS.ini\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramFolder fresh;
    if (c.install) test::InstallDatabase(fresh);
    fresh.WriteFile("Orvo.ini", c.ini);
    if (std::string(c.ini).find("dbpath=CHS.ini") != std::string::npos)
      fresh.WriteFile("Orvo.ini", "[db]\ndbpath=" + (fresh / "CHS.ini").string() + "\n");
    EXPECT_EQ(Start(), nullptr);
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(failure.find("not the key"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("qorvex517"), std::string::npos) << failure;
    EXPECT_EQ(ConfigFile, nullptr);
    EXPECT_EQ(LanguageFile, nullptr);
    EXPECT_EQ(fresh.ReadFile("Orvo.ini").find("qorvex517"), std::string::npos);
  }
}

TEST_F(DataModuleTest, StatementHelpers) {
  test::InstallDatabase(folder);
  auto data = Start();
  ASSERT_NE(data, nullptr);

  // ExecuteSQL: false on any failure, which it does not raise.
  EXPECT_FALSE(data->ExecuteSQL("delete from NO_SUCH_TABLE"));
  EXPECT_FALSE(data->ExecuteSQL("this is not a statement"));
  EXPECT_TRUE(data->ExecuteSQL("delete from ORVO_RECORD"));
  // One statement and no more: a second one after it is refused and the
  // first does not run either.
  ASSERT_TRUE(data->ExecuteSQL("insert into ORVO_RECORD(recordNo, userId, opTime, openType) values "
                               "(7, 2, '2011-03-05 14:07:09', 1);"));
  EXPECT_FALSE(data->ExecuteSQL("delete from ORVO_RECORD; drop table ORVO_USERINFO"));
  EXPECT_FALSE(data->ExecuteSQL("delete from ORVO_RECORD; -- a comment\n select 1"));
  auto left = data->NewQuery();
  data->OpenQuery("select count(*) from ORVO_RECORD", *left);
  EXPECT_EQ(left->At(0, 0).AsInteger(), 1);
  data->OpenQuery("select count(*) from ORVO_USERINFO", *left);
  EXPECT_TRUE(left->IsOpen());
  EXPECT_TRUE(data->ExecuteSQL("delete from ORVO_RECORD; -- a closing comment"));

  // OpenQuery: the statement becomes the only line; errors reach the caller.
  data->qryRecord.SetSql("select 1");
  data->OpenQuery("select * from ORVO_RECORD", data->qryRecord);
  EXPECT_EQ(data->qryRecord.SqlLines(), std::vector<std::string>{"select * from ORVO_RECORD"});
  EXPECT_TRUE(data->qryRecord.IsOpen());
  EXPECT_THROW(data->OpenQuery("select * from NO_SUCH_TABLE", data->qryUser), db::Error);
  EXPECT_FALSE(data->qryUser.IsOpen());

  // NewQuery: on the shared connection, so it sees what ExecuteSQL wrote.
  ASSERT_TRUE(data->ExecuteSQL(
      "insert into ORVO_RECORD(recordNo, userId, opTime, openType) values (1, 2, " +
      SQLDateTime(QDateTime(QDate(2011, 3, 5), QTime(14, 7, 9))) + ", 1)"));
  auto q = data->NewQuery();
  data->OpenQuery("select opTime from ORVO_RECORD where opTime=" +
                      SQLDateTime(QDateTime(QDate(2011, 3, 5), QTime(14, 7, 9))),
                  *q);
  EXPECT_EQ(q->RowCount(), 1);
}

TEST_F(DataModuleTest, QuotedTextsStayTexts) {
  test::InstallDatabase(folder);
  auto data = Start();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->ExecuteSQL("insert into ORVO_USERINFO(userId, userName, realName) values (1, 5, " +
                               QuoteText("O'Neil") + ")"));
  auto q = data->NewQuery();
  for (auto [name, rows] : {std::pair{"O'Neil", 1}, {"1' or '1'='1", 0}, {"x' or 1=1 --", 0}}) {
    data->OpenQuery("select * from ORVO_USERINFO where realName=" + QuoteText(name), *q);
    EXPECT_EQ(q->RowCount(), rows) << name;
  }
}


// A database file made before PCs could share a server has no station in its
// working table: the start gives it one, and its records stay listed as this
// PC's.
TEST_F(DataModuleTest, AnOlderFileGetsTheStationAndKeepsItsRecordsListed) {
  for (const char* station : {"", "front desk"}) {
    SCOPED_TRACE(station);
    test::ProgramFolder fresh;
    const auto file = test::InstallDatabase(fresh);
    db::Connection::Open(file.string(), db::kInstalledKey)
        ->Execute(
            "drop table ORVO_RECORD;"
            "create table ORVO_RECORD (recordNo INTEGER, userId INTEGER, opTime DATETIME, openType INTEGER);"
            "insert into ORVO_RECORD values (1, 5, '2011-03-05 14:07:09', 1), (2, 7, '2011-03-05 15:00:00', 3);");
    fresh.WriteFile("Orvo.ini", std::string("[db]\nstation=") + station + "\n");
    {
      auto data = Start();
      ASSERT_NE(data, nullptr) << failure;
      EXPECT_EQ(data->Station(), station);
      TRecord().OpenRecordList(data->qryRecord, 0);
      EXPECT_EQ(data->qryRecord.RowCount(), 2);
    }
    // They are that PC's from now on, and another's list does not show them.
    fresh.WriteFile("Orvo.ini", "[db]\nstation=another PC\n");
    auto data = Start();
    ASSERT_NE(data, nullptr) << failure;
    TRecord().OpenRecordList(data->qryRecord, 0);
    EXPECT_EQ(data->qryRecord.RowCount(), 0);
  }
}

// A database made before each PC kept its own period marks held them in
// ORVO_PERIOD.selected. Opened, the file or the server gets the marks by
// station, and the marks it held become the opening PC's; the periods stay.
TEST_F(DataModuleTest, AnOlderDatabaseGetsPeriodMarksByStationAndKeepsItsMarks) {
  std::unique_ptr<test::ServerDatabase> server;
  std::vector<std::pair<std::string, std::unique_ptr<db::Connection>>> engines;
  {
    const auto file = test::InstallDatabase(folder);
    engines.emplace_back("[db]\nstation=front desk\n", db::Connection::Open(file.string(), db::kInstalledKey));
  }
  if (test::HaveTestServer()) {
    server = std::make_unique<test::ServerDatabase>();
    engines.emplace_back("[db]\nserver=" + server->Text() + "\nstation=front desk\n", server->Connect());
  }
  const auto listed = [](const std::string& condition) {
    const auto q = Data().NewQuery();
    TPeriod().Query(condition, *q);
    std::vector<std::string> ids;
    for (std::int64_t r = 0; r < q->RowCount(); ++r) ids.push_back(q->At(r, 0).AsText());
    return ids;
  };
  for (auto& [ini, old] : engines) {
    SCOPED_TRACE(ini);
    old->Execute(
        "drop table ORVO_PERIODMARK;"
        "insert into ORVO_PERIOD(userId,period1,period2,period3,selected) values"
        " (61,'08:00:00~12:00:00','','',1), (62,'','','',0), (63,'','','',1), (63,'','','',1);");
    old.reset();
    folder.WriteFile("Orvo.ini", ini);
    for (int start = 1; start <= 2; ++start) {  // the second start finds it done
      auto data = Start();
      ASSERT_NE(data, nullptr) << failure;
      EXPECT_EQ(listed(TPeriod::SelectedCondition()), (std::vector<std::string>{"61", "63", "63"}));
      EXPECT_EQ(listed(""), (std::vector<std::string>{"61", "62", "63", "63"}));
      const auto q = data->NewQuery();
      data->OpenQuery("select count(*) from ORVO_PERIODMARK", *q);
      EXPECT_EQ(q->At(0, 0).AsInteger(), 2);
    }
    folder.WriteFile("Orvo.ini", ini.substr(0, ini.find("station=")) + "station=office\n");
    auto data = Start();
    ASSERT_NE(data, nullptr) << failure;
    EXPECT_TRUE(listed(TPeriod::SelectedCondition()).empty()) << "another PC's marks are not this one's";
  }
}

// On a server: the password of Orvo.ini, never shown; the PC's host name as
// its station unless Orvo.ini names one.
TEST_F(DataModuleTest, AServerFromTheSettingsWithItsPasswordAndStation) {
  ORVO_SKIP_WITHOUT_SERVER();
  test::ServerDatabase db;
  const std::string server = db.Text() + " user=" + db.UserWithPassword("Orvo-ini-pw");
  struct Case {
    const char* what;
    std::string ini;
    bool starts;
    std::string station;
  } cases[] = {
      {"the right password", "[db]\nserver=" + server + "\npassword=Orvo-ini-pw\n", true,
       QSysInfo::machineHostName().toStdString()},
      {"a named station", "[db]\nserver=" + server + "\npassword=Orvo-ini-pw\nstation=office\n", true, "office"},
      {"a wrong password", "[db]\nserver=" + server + "\npassword=Wrong-ini-pw\n", false, ""},
      {"no password", "[db]\nserver=" + server + "\n", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder.WriteFile("Orvo.ini", c.ini);
    auto data = Start();
    EXPECT_EQ(data != nullptr, c.starts) << failure;
    if (data) {
      EXPECT_TRUE(data->OnServer());
      EXPECT_EQ(data->Station(), c.station);
      EXPECT_EQ(data->ADOConn().Path().find("Orvo-ini-pw"), std::string::npos);
    } else {
      EXPECT_NE(failure.find("password"), std::string::npos) << failure;
      EXPECT_EQ(failure.find("-ini-pw"), std::string::npos) << failure;
    }
  }
}

// A server made before records without a valid time were kept apart has a
// backup key of user, time and open type alone: the start gives the key the
// record number for those records, and every row stays.
TEST_F(DataModuleTest, AnOlderServerGetsTheBackupKeyThatKeepsRecordsWithoutATime) {
  ORVO_SKIP_WITHOUT_SERVER();
  test::ServerDatabase db;
  db.Connect()->Execute(
      "drop index ORVO_BACKUPRECORD_record;"
      "create unique index ORVO_BACKUPRECORD_record on ORVO_BACKUPRECORD(userId, opTime, openType);"
      "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values"
      " (1, 5, '2000-01-01 00:00:00', 1), (2, 5, '2011-03-05 14:07:09', 1)");
  folder.WriteFile("Orvo.ini", "[db]\nserver=" + db.Text() + "\nstation=\n");
  for (int start = 0; start < 2; ++start) {  // the second start finds the key made already
    SCOPED_TRACE(start);
    auto data = Start();
    ASSERT_NE(data, nullptr) << failure;
    // Records of the site's first lock, which the older rows became.
    const std::string lock = std::to_string(CurrentLockId);
    data->ADOConn().Execute(
        "insert into ORVO_RECORD(recordNo,userId,opTime,openType,station,lockId) values"
        " (" + std::to_string(3 + start) + ", 5, '2000-01-01 00:00:00', 1, '', " + lock + "),"
        " (2, 5, '2011-03-05 14:07:09', 1, '', " + lock + ")");
    EXPECT_EQ(BackupAllRecords(), 1);
    data->ADOConn().Execute("delete from ORVO_RECORD");
  }
  const auto q = db.Connect();
  db::Query rows(*q);
  rows.SetSql("select recordNo from ORVO_BACKUPRECORD order by recordNo");
  rows.Open();
  ASSERT_EQ(rows.RowCount(), 4);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rows.At(r, 0).AsInteger(), r + 1);
}

}  // namespace
}  // namespace orvo
