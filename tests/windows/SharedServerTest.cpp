// Two PCs of one site on one database server: two program folders, each
// with its own simulated lock, download at the same moment. Each PC's Lock
// Record list holds its own lock's records only, whatever the other does,
// and so does the list the report library prints; the backup holds every
// distinct record once. The search fields of the report and user windows
// take O'Neil and 1 or 1=1 on the server as on the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "app/ui/widgets/TLabeledEdit.h"
#include "app/store/UniPeriod.h"
#include "app/store/UniRecord.h"
#include "app/windows/UniLockRecord.h"
#include "app/windows/UniLockReport.h"
#include "app/windows/UniPeriodSetting.h"
#include "app/windows/UniUserManage.h"
#include "app/windows/UniUserReport.h"
#include "common/IniFile.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/ModalScript.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestServer.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

constexpr int kRecords = 400;

// One PC's program folder: the program and orvo-cli, its own lock on COM1,
// Orvo.ini and Print.ini pointing at the server under its station name.
struct Pc {
  Pc(const test::ServerDatabase& server, const std::string& station, std::vector<std::string> simArgs)
      : sim(std::move(simArgs)) {
    folder.MapPort(1, sim.PtyPath());
    folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=20\ns_readRecord=20\n");
    IniFile orvo(folder / "Orvo.ini");
    orvo.WriteString("db", "server", server.Text());
    orvo.WriteString("db", "station", station);
    IniFile(folder / "Print.ini").WriteString("info", "server", server.Text());
  }

  // orvo-cli download --all in this folder, started and left running.
  void StartDownload() {
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(QString::fromStdString((test::BuildProgramDir() / "orvo-cli").string()),
              {"download", "--all", "--folder", QString::fromStdString(folder.Path().string())});
  }
  std::string Finish() {
    EXPECT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0);
    return cli.readAll().toStdString();
  }

  test::ProgramFolder folder;
  test::LockSimProcess sim;
  QProcess cli;
};

std::int64_t Number(db::Connection& c, const std::string& sql) {
  db::Query q(c);
  q.SetSql(sql);
  q.Open();
  return q.At(0, 0).AsInteger();
}

TEST(SharedServerTest, TwoPcsDownloadAtOnceAndEachKeepsItsOwnRecords) {
  ORVO_SKIP_WITHOUT_SERVER();
  test::QtApp();
  test::ServerDatabase server;
  // The same records in both locks: both PCs back up the same records at
  // the same moment.
  Pc front(server, "front desk", {"--records", std::to_string(kRecords), "--seed", "7"});
  Pc office(server, "security office", {"--records", std::to_string(kRecords), "--seed", "7"});
  front.StartDownload();
  office.StartDownload();
  const std::string frontSaid = front.Finish();
  const std::string officeSaid = office.Finish();
  EXPECT_NE(frontSaid.find("downloaded " + std::to_string(kRecords) + " records"), std::string::npos) << frontSaid;
  EXPECT_NE(officeSaid.find("downloaded " + std::to_string(kRecords) + " records"), std::string::npos) << officeSaid;

  auto c = server.Connect();
  const auto own = [&](const std::string& station) {
    return Number(*c, "select count(*) from ORVO_RECORD where station=" + QuoteText(station));
  };
  EXPECT_EQ(own("front desk"), kRecords);
  EXPECT_EQ(own("security office"), kRecords);
  const std::int64_t distinct =
      Number(*c, "select count(*) from (select distinct userId,opTime,openType from ORVO_RECORD) as d");
  EXPECT_EQ(Number(*c, "select count(*) from ORVO_BACKUPRECORD"), distinct) << "each distinct record once";

  // The security office downloads again: the front desk's rows stay.
  office.StartDownload();
  office.Finish();
  EXPECT_EQ(own("front desk"), kRecords);
  EXPECT_EQ(own("security office"), kRecords);
  EXPECT_EQ(Number(*c, "select count(*) from ORVO_BACKUPRECORD"), distinct);

  // The front desk's program lists and exports its own rows only.
  {
    test::ProgramFolder here;  // the program of this process runs in the front desk's folder
    for (const char* file : {"Orvo.ini", "Print.ini", "HComm.ini", "QXData.ini"})
      here.WriteFile(file, front.folder.ReadFile(file));
    std::string failure;
    const auto data = TData::Create(&failure);
    ASSERT_TRUE(data) << failure;
    LanguageChoice = 1;
    TfrmLockRecord w;
    w.show();
    TRecord().OpenRecordList(data->qryRecord, 0);  // the list the window shows after its download
    EXPECT_EQ(data->qryRecord.RowCount(), kRecords);
    const QString file = QString::fromStdString((here / "front.xls").string());
    test::ModalScript exportXls;
    exportXls.Then("dlgXlsOptions", [](QWidget* d) { test::Click(d, "btnOK"); })
        .Then("dlgSaveXls", [&](QWidget* d) { test::ChooseFile(d, file); });
    exportXls.Start();
    w.findChild<QPushButton*>("btnExport")->click();
    EXPECT_TRUE(exportXls.Done());
    ASSERT_TRUE(QFile::exists(file));
    const QJsonObject sheet = test::ReadXls(file)["sheets"].toArray()[0].toObject();
    EXPECT_EQ(sheet["nrows"].toInt(), kRecords + 2);  // the title, the headings and the front desk's records
    LanguageChoice = 0;
  }
}

// The search fields of the windows, on the server.
class ServerSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVO_SKIP_WITHOUT_SERVER();
    server = std::make_unique<test::ServerDatabase>();
    program = std::make_unique<test::LockedProgram>(std::vector<std::string>{"--records", "1"},
                                                    "[db]\nserver=" + server->Text() + "\nstation=\n");
    ASSERT_TRUE(program->data->OnServer());
    for (const auto& [number, name] : std::vector<std::pair<int, std::string>>{{5, "Li Ming"}, {7, "O'Neil"}, {9, "Oliver"}}) {
      ASSERT_TRUE(program->data->ExecuteSQL(
          "insert into ORVO_USERINFO(userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited) "
          "values(" + std::to_string(number) + "," + std::to_string(number) + "," + QuoteText(name) +
          ",'',0,'',1,1,0)"));
      // Within the Lock Report's first range, the last month.
      ASSERT_TRUE(program->data->ExecuteSQL("insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values(" +
                                            std::to_string(number) + "," + std::to_string(number) + "," +
                                            SQLDateTime(QDateTime::currentDateTime().addDays(-1)) + ",1)"));
    }
  }

  Strings Tables() {
    Strings counts;
    for (const char* table : {"ORVO_USERINFO", "ORVO_BACKUPRECORD", "ORVO_RECORD", "ORVO_PERIOD"}) {
      auto q = program->data->NewQuery();
      program->data->OpenQuery(std::string("select count(*) from ") + table, *q);
      counts.push_back(q->At(0, 0).AsText());
    }
    return counts;
  }

  // The names a window's list shows after a search.
  template <class Window>
  Strings Search(const char* id, const QString& name, bool& refused) {
    Window w;
    w.show();
    auto* userId = w.template findChild<TLabeledEdit*>("eUserid");
    userId->setText("");
    QApplication::clipboard()->setText(id);
    userId->Edit()->paste();
    w.template findChild<TLabeledEdit*>("eUserName")->setText(name);
    test::NoticeLog notices;
    w.template findChild<QPushButton*>("btnQuery")->click();
    refused = !notices.Messages().isEmpty();
    const db::Query& q = Listed(w);
    Strings names;
    if (q.IsOpen())
      for (std::int64_t r = 0; r < q.RowCount(); ++r) names.push_back(q.At(r, q.FindColumn("realname")).AsText());
    std::sort(names.begin(), names.end());
    return names;
  }

  static const db::Query& Listed(TfrmLockReport& w) { return w.ReportQuery(); }
  static const db::Query& Listed(TfrmUserReport& w) { return w.ReportQuery(); }
  static const db::Query& Listed(TfrmUserManage&) { return Data().qryUser; }

  std::unique_ptr<test::ServerDatabase> server;
  std::unique_ptr<test::LockedProgram> program;
};

TEST_F(ServerSearchTest, ONeilAndOneOrOneEqualsOneChangeNothing) {
  const Strings before = Tables();
  const struct {
    const char* id;
    const char* name;
    Strings found;
  } cases[] = {
      {"", "o'neil", {"O'Neil"}},
      {"", "O'NEIL", {"O'Neil"}},
      {"", "li", {"Li Ming", "Oliver"}},
      {"", "1 or 1=1", {}},
      {"", "' or '1'='1", {}},
      {"", "\\", {}},
      {"1 or 1=1", "", {"Li Ming", "O'Neil", "Oliver"}},  // not digits: never reaches the edit
      {"7", "neil", {"O'Neil"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.name);
    bool refused = false;
    EXPECT_EQ(Search<TfrmLockReport>(c.id, c.name, refused), c.found);
    EXPECT_FALSE(refused);
    EXPECT_EQ(Search<TfrmUserReport>(c.id, c.name, refused), c.found);
    EXPECT_FALSE(refused);
    EXPECT_EQ(Search<TfrmUserManage>(c.id, c.name, refused), c.found);
    EXPECT_FALSE(refused);
    EXPECT_EQ(Tables(), before);
  }
}

// The front desk's Lock Report is on screen while the security office's
// download backs up a new record of the same day: Clear DB at the front
// desk takes what its list showed and keeps the office's record.
TEST(SharedServerTest, ClearDbKeepsTheRecordAnotherPcStoredSinceTheList) {
  ORVO_SKIP_WITHOUT_SERVER();
  test::QtApp();
  test::ServerDatabase server;
  test::LockedProgram front({"--records", "1"}, "[db]\nserver=" + server.Text() + "\nstation=front desk\n");
  const auto backup = [](db::Connection& c, int recordNo, int minutesAgo) {
    c.ExecuteOne("insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values(" +
                 std::to_string(recordNo) + ",5," +
                 SQLDateTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo)) + ",1)");
  };
  backup(front.data->ADOConn(), 1, 60);
  backup(front.data->ADOConn(), 2, 50);
  TfrmLockReport w;
  w.show();
  w.findChild<QPushButton*>("btnQuery")->click();
  ASSERT_EQ(w.ReportQuery().RowCount(), 2);

  backup(*server.Connect(), 3, 40);  // the office's connection
  test::NoticeLog notices(true);
  w.findChild<QPushButton*>("btnClear")->click();
  EXPECT_EQ(notices.Messages(), (QStringList{"?delete the listed records from the database?",
                                             "records not listed before were kept, the list shows them now"}));
  EXPECT_EQ(Number(*server.Connect(), "select count(*) from ORVO_BACKUPRECORD where recordNo=3"), 1);
  EXPECT_EQ(Number(*server.Connect(), "select count(*) from ORVO_BACKUPRECORD"), 1);
  EXPECT_EQ(w.ReportQuery().RowCount(), 1);
}

// Each PC marks users for a batch write of periods in its own Period
// Setting dialog. The marks are that PC's: another PC's dialog, which
// starts by clearing its marks, and its Set Period leave them alone, while
// the periods listed are the site's.
TEST(SharedServerTest, EachPcKeepsItsOwnPeriodMarks) {
  ORVO_SKIP_WITHOUT_SERVER();
  test::QtApp();
  test::ServerDatabase server;
  server.Connect()->Execute(
      "insert into ORVO_PERIOD(userId,period1,period2,period3) values"
      " (2,'08:00:00~12:00:00','00:00:00~00:00:00','00:00:00~00:00:00'),"
      " (3,'08:00:00~12:00:00','00:00:00~00:00:00','00:00:00~00:00:00'),"
      " (4,'08:00:00~12:00:00','00:00:00~00:00:00','00:00:00~00:00:00')");
  const auto pc = [&](const std::string& station) {
    return std::make_unique<test::LockedProgram>(
        std::vector<std::string>{"--users", "10"},
        "[db]\nserver=" + server.Text() + "\nstation=" + station + "\n");
  };
  // The right list of a Period Setting dialog after marking the rows given.
  const auto mark = [](TfrmPeriodSetting& d, std::initializer_list<int> rows) {
    for (const int row : rows) {
      d.findChild<QTableView*>("DBGrid1")->selectRow(row);
      d.findChild<QPushButton*>("btnSelect")->click();
    }
    Strings ids;
    const QAbstractItemModel* m = d.findChild<QTableView*>("dbgPeriod")->model();
    for (int r = 0; r < m->rowCount(); ++r) ids.push_back(m->index(r, 0).data().toString().toStdString());
    return ids;
  };
  const auto marked = [](const std::unique_ptr<test::LockedProgram>& p) {
    const auto q = p->data->NewQuery();
    TPeriod().Query(TPeriod::SelectedCondition(), *q);
    Strings ids;
    for (std::int64_t r = 0; r < q->RowCount(); ++r) ids.push_back(q->At(r, 0).AsText());
    return ids;
  };

  {
    auto front = pc("front desk");
    TfrmPeriodSetting d;
    d.show();
    EXPECT_EQ(mark(d, {0, 1}), (Strings{"2", "3"}));
  }
  {
    auto office = pc("security office");
    TfrmPeriodSetting d;
    d.show();
    EXPECT_EQ(mark(d, {2}), Strings{"4"}) << "the front desk's marks are not the office's";
    test::NoticeLog notices;
    d.findChild<QPushButton*>("btnSetting")->click();
    EXPECT_EQ(notices.Messages().size(), 1);
    EXPECT_EQ(marked(office), Strings{"4"});
  }
  auto front = pc("front desk");
  EXPECT_EQ(marked(front), (Strings{"2", "3"})) << "the office's dialog and Set Period left them";
  TPeriod p;
  p.userId = 2;
  p.Unselect();
  EXPECT_EQ(marked(front), Strings{"3"});
  EXPECT_EQ(Number(*server.Connect(), "select count(*) from ORVO_PERIODMARK where station='security office'"), 1);
}

}  // namespace
}  // namespace orvo
