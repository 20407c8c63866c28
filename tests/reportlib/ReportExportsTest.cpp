// The exports of libVellum.so and libFolian.so as the program calls them,
// over a real database in a program folder of the test's own, with every
// window answered by the test: the connection kept from the first call that
// opened it, a missing template, a rejected statement, and the same report
// from both builds.
//
// The libraries keep their connection for the whole process, so the tests
// share one program folder and the test about the connection runs first.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>

#include <functional>
#include <memory>

#include "common/IniFile.h"
#include "db/Database.h"
#include "reportlib/UniReport.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/ModalScript.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

namespace orvo::test {
namespace {

// The record list of the lock report window and the user list of the user
// report window, as their stores build them, with the names of one
// language: "ENG" or "CHS".
std::string RecordList(const std::string& language) {
  return "select ORVO_BACKUPRECORD.recordNo,ORVO_BACKUPRECORD.userId,ORVO_USERINFO.realname,"
         "ORVO_USERINFO.usersex,ORVO_BACKUPRECORD.opTime,ORVO_OPENTYPE.name_" + language + " as openType,"
         "ORVO_LOCK.lockName from ((ORVO_BACKUPRECORD left join ORVO_USERINFO on "
         "ORVO_BACKUPRECORD.userId=ORVO_USERINFO.userName)"
         " left join ORVO_OPENTYPE on ORVO_OPENTYPE.typeid=ORVO_BACKUPRECORD.openType)"
         " left join ORVO_LOCK on ORVO_LOCK.lockId=ORVO_BACKUPRECORD.lockId"
         " order by ORVO_BACKUPRECORD.opTime DESC";
}
std::string UserList(const std::string& language) {
  return "select ORVO_USERINFO.userid,ORVO_USERTYPE.typeid,ORVO_USERINFO.userName,"
         "ORVO_USERINFO.userSex,ORVO_USERINFO.limited,ORVO_LIMITED.type_" + language + " as limitedstring,"
         "ORVO_USERINFO.realname,ORVO_USERTYPE.typeid,ORVO_USERTYPE.type_" + language + " as usertype from "
         "(ORVO_USERINFO left join ORVO_USERTYPE on ORVO_USERTYPE.typeid=ORVO_USERINFO.usertype)"
         " left join ORVO_LIMITED on ORVO_LIMITED.limitedid=ORVO_USERINFO.limited "
         " order by ORVO_USERINFO.userName";
}
const std::string kRecordList = RecordList("ENG");
constexpr int kRecords = 80;

using Export = void (*)(const char*, const char*);
using SetCondition = void (*)(const char*);

struct Build {
  const char* name;
  Export show;
  Export exportXls;
  SetCondition setCondition;
  const char* previewTitle;
  const char* errorTitle;
};
const Build kVellum{"Vellum", ShowReport_Eng, ExportXLS_Eng, SetCondition_Eng, "Preview", "Error"};
const Build kFolian{"Folian", ShowReport_CHS, ExportXLS_CHS, SetCondition_CHS, "预览", "错误"};

// One program folder with the installed files and a database of users and
// records, for the whole test program.
class ProgramEnvironment : public ::testing::Environment {
 public:
  static ProgramFolder& Folder() { return *folder_; }

  void SetUp() override {
    EnsureApplication();
    folder_ = std::make_unique<ProgramFolder>();
    const auto path = InstallDatabase(*folder_);
    auto c = db::Connection::Open(path.string(), "qorvex517");
    c->Execute(
        "insert into ORVO_USERINFO(userid,userName,realName,userSex,psd,fingerMark,thetime,"
        "userType,limited) values(11,1,'张伟','男',0,'',1,3,1),(12,2,'O''Neil','female',0,'',1,2,0)");
    c->Execute("insert into ORVO_LOCK(lockId,lockName) values(1,'Front door')");
    std::string records = "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType,lockId) values";
    for (int i = 1; i <= kRecords; ++i) {
      char row[96];
      std::snprintf(row, sizeof row, "%s(%d,%d,'2024-03-%02d %02d:%02d:00',%d,1)", i > 1 ? "," : "",
                    i, i % 3 + 1, i % 28 + 1, i % 24, i % 60, i % 4 + 1);
      records += row;
    }
    c->Execute(records);
  }

  void TearDown() override { folder_.reset(); }

 private:
  static inline std::unique_ptr<ProgramFolder> folder_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

std::string Template(const char* relative) {
  return (ProgramEnvironment::Folder() / relative).string();
}

QString File(const std::string& name) {
  return QString::fromStdString((ProgramEnvironment::Folder() / name).string());
}

void SetDatabaseName(const std::string& name) {
  IniFile(ProgramEnvironment::Folder() / "Print.ini").WriteString("info", "dbname", name);
}

// Calls an export while `script` answers its windows; the call must return.
void Call(Export exportCall, const std::string& sql, const std::string& tpl, ModalScript& script) {
  script.Start();
  exportCall(sql.c_str(), tpl.c_str());
  EXPECT_TRUE(script.Done()) << "windows seen: " << script.Seen().join(", ").toStdString();
}

// Previews the statement, notes the page count and saves the pages as PDF.
int PreviewToPdf(const Build& build, const std::string& sql, const std::string& tpl,
                 const QString& pdf) {
  QFile::remove(pdf);  // else the save dialog asks before replacing it
  int pages = -1;
  ModalScript script;
  script
      .Then("frxPreview",
            [&](QWidget* w) {
              EXPECT_EQ(w->windowTitle(), build.previewTitle);
              const auto count = w->findChild<QLabel*>("lblPageCount")->text();
              pages = QRegularExpression("(\\d+)").match(count).captured(1).toInt();
              Click(w, "btnSavePdf");
            })
      .Then("dlgSavePdf", [&](QWidget* w) { ChooseFile(w, pdf); })
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnClose"); });
  Call(build.show, sql, tpl, script);
  return pages;
}

// Runs the XLS export of all rows into `xls`.
void ExportToXls(const Build& build, const std::string& sql, const std::string& tpl,
                 const QString& xls) {
  QFile::remove(xls);
  ModalScript script;
  script.Then("dlgXlsOptions", [](QWidget* w) { Click(w, "btnOK"); })
      .Then("dlgSaveXls", [&](QWidget* w) { ChooseFile(w, xls); });
  Call(build.exportXls, sql, tpl, script);
}

// Answers the error window and returns its title and message.
std::pair<QString, QString> ExpectError(Export exportCall, const std::string& sql,
                                        const std::string& tpl) {
  std::pair<QString, QString> error;
  ModalScript script;
  script.Then("frmReportError", [&](QWidget* w) {
    error = {w->windowTitle(), w->findChild<QLabel*>("lblMessage")->text()};
    Click(w, "btnOK");
  });
  Call(exportCall, sql, tpl, script);
  return error;
}

// Runs first: no library has a connection yet.
TEST(ReportExportsTest, KeepsTheConnectionOfTheFirstCallThatOpenedIt) {
  // Folian's first call finds no database: error window, no connection kept.
  SetDatabaseName("missing.mdb");
  const auto [title, message] = ExpectError(ShowReport_CHS, kRecordList, Template("chs/lockrecord.fr3"));
  EXPECT_EQ(title, "错误");
  EXPECT_TRUE(message.startsWith("无法打开数据库。")) << message.toStdString();
  EXPECT_TRUE(message.contains("missing.mdb")) << message.toStdString();
  EXPECT_FALSE(message.contains("qorvex517"));

  // With Print.ini mended, the next call opens it; from then on Print.ini
  // no longer matters, for either build.
  SetDatabaseName("Orvo_Data.mdb");
  for (const Build* build : {&kFolian, &kVellum}) {
    SCOPED_TRACE(build->name);
    EXPECT_GT(PreviewToPdf(*build, kRecordList, Template("eng/lockrecord.fr3"), File("a.pdf")), 1);
    SetDatabaseName("missing.mdb");
    EXPECT_GT(PreviewToPdf(*build, kRecordList, Template("eng/lockrecord.fr3"), File("b.pdf")), 1);
    SetDatabaseName("Orvo_Data.mdb");
  }
}

TEST(ReportExportsTest, MissingTemplateGivesAnEmptyReportWithoutError) {
  const std::string missing = Template("eng/nosuch.fr3");
  EXPECT_EQ(PreviewToPdf(kVellum, kRecordList, missing, File("empty.pdf")), 1);
  EXPECT_EQ(PdfText(File("empty.pdf")).trimmed(), "");

  // The XLS export still carries the data, headed by the column names.
  ExportToXls(kVellum, kRecordList, missing, File("empty.xls"));
  const auto sheet = ReadXls(File("empty.xls"))["sheets"].toArray()[0].toObject();
  EXPECT_EQ(sheet["ncols"].toInt(), 7);
  EXPECT_EQ(sheet["nrows"].toInt(), kRecords + 1);
  EXPECT_EQ(sheet["rows"].toObject()["0"].toArray()[0].toArray(), (QJsonArray{"text", "recordNo"}));
}

TEST(ReportExportsTest, RejectedStatementShowsTheErrorWindowAndReturns) {
  struct Case {
    const Build& build;
    Export call;
    const char* what;
  };
  const Case cases[] = {
      {kVellum, ShowReport_Eng, "The database could not run the report's query."},
      {kVellum, ExportXLS_Eng, "The database could not run the report's query."},
      {kFolian, ShowReport_CHS, "数据库无法执行报表的查询。"},
      {kFolian, ExportXLS_CHS, "数据库无法执行报表的查询。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.build.name);
    const auto [title, message] =
        ExpectError(c.call, "select nosuch from ORVO_BACKUPRECORD", Template("eng/lockrecord.fr3"));
    EXPECT_EQ(title, c.build.errorTitle);
    EXPECT_TRUE(message.startsWith(c.what)) << message.toStdString();
    EXPECT_TRUE(message.contains("nosuch")) << message.toStdString();
  }
  // The library goes on working.
  EXPECT_GT(PreviewToPdf(kVellum, kRecordList, Template("eng/lockrecord.fr3"), File("c.pdf")), 1);
}

TEST(ReportExportsTest, TheErrorWindowShowsTheDatabasesWordsAsPlainText) {
  Qt::TextFormat format = Qt::RichText;
  QString shown;
  ModalScript script;
  script.Then("frmReportError", [&](QWidget* w) {
    const auto* label = w->findChild<QLabel*>("lblMessage");
    format = label->textFormat();
    shown = label->text();
    Click(w, "btnOK");
  });
  Call(ShowReport_Eng, "select '<b>bold</b><img src=x>' from nosuch", Template("eng/lockrecord.fr3"), script);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_TRUE(shown.contains("<b>bold</b>")) << shown.toStdString();
}

TEST(ReportExportsTest, BrokenTemplateShowsTheErrorWindow) {
  ProgramEnvironment::Folder().WriteFile("eng/broken.fr3", "<report><band type=");
  const auto [title, message] = ExpectError(ShowReport_Eng, kRecordList, Template("eng/broken.fr3"));
  EXPECT_TRUE(message.startsWith("The report template could not be read.")) << message.toStdString();
  EXPECT_TRUE(message.contains("broken.fr3"));
}

// The same statement and template give the same pages and the same workbook
// from both builds; only the engine's own texts differ.
TEST(ReportExportsTest, BothBuildsMakeTheSameReport) {
  for (const char* tpl : {"chs/lockrecord.fr3", "eng/lockrecord.fr3"}) {
    SCOPED_TRACE(tpl);
    const int vellumPages = PreviewToPdf(kVellum, kRecordList, Template(tpl), File("vellum.pdf"));
    const int folianPages = PreviewToPdf(kFolian, kRecordList, Template(tpl), File("folian.pdf"));
    EXPECT_EQ(vellumPages, folianPages);
    EXPECT_EQ(PdfPageCount(File("vellum.pdf")), vellumPages);
    // The print time may differ by a second between the two calls.
    const QRegularExpression time("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\s+\n");
    QString vellum = PdfText(File("vellum.pdf")), folian = PdfText(File("folian.pdf"));
    EXPECT_EQ(vellum.replace(time, "<printed>"), folian.replace(time, "<printed>"));
    EXPECT_TRUE(vellum.contains("张伟"));
    EXPECT_TRUE(vellum.contains("O'Neil"));

    ExportToXls(kVellum, kRecordList, Template(tpl), File("vellum.xls"));
    ExportToXls(kFolian, kRecordList, Template(tpl), File("folian.xls"));
    EXPECT_EQ(ReadXls(File("vellum.xls")), ReadXls(File("folian.xls")));
  }
}

// Both reports from both builds, each with its own language's template
// and statement, read back by xlrd: the title row with the condition, the
// page's captions, a row's values as the page prints them, and nothing the
// page does not show (the user's row number, type and limit codes, the
// open type's code).
TEST(ReportExportsTest, TheXlsIsTheReport) {
  struct Case {
    const Build& build;
    const char* tpl;
    std::string sql;
    const char* condition;
    QJsonArray title, captions;
    int listed;
    int key;  // the first cell of the row checked
    QJsonArray row;
  };
  const auto text = [](const char* t) { return QJsonArray{"text", t}; };
  const auto number = [](int n) { return QJsonArray{"number", n}; };
  const QJsonArray time{"date", QJsonArray{2024, 3, 5, 4, 4, 0}};  // record 4, printed 2024-03-05 04:04:00
  const Case cases[] = {
      {kVellum, "eng/lockrecord.fr3", RecordList("ENG"), "Condition: User ID 2",
       {text("Lock Records"), text("Condition: User ID 2")},
       {text("Record No."), text("User ID"), text("Name"), text("Sex"), text("Time"), text("Open Type"),
        text("Lock")},
       kRecords, 4,
       {number(4), number(2), text("O'Neil"), text("female"), time, text("Password"), text("Front door")}},
      {kFolian, "chs/lockrecord.fr3", RecordList("CHS"), "查询条件：用户编号 2",
       {text("开锁记录"), text("查询条件：用户编号 2")},
       {text("记录号"), text("用户编号"), text("姓名"), text("性别"), text("开锁时间"), text("开锁方式"),
        text("门锁")},
       kRecords, 4,
       {number(4), number(2), text("O'Neil"), text("female"), time, text("密码"), text("Front door")}},
      {kVellum, "eng/userinfo.fr3", UserList("ENG"), "Condition: Name 张",
       {text("User List"), text("Condition: Name 张")},
       {text("User ID"), text("Name"), text("Sex"), text("User Type"), text("Privilege")},
       2, 1, {number(1), text("张伟"), text("男"), text("Visitor"), text("Administrator")}},
      {kFolian, "chs/userinfo.fr3", UserList("CHS"), "查询条件：姓名 张",
       {text("用户列表"), text("查询条件：姓名 张")},
       {text("用户编号"), text("姓名"), text("性别"), text("用户类型"), text("权限")},
       2, 1, {number(1), text("张伟"), text("男"), text("访客"), text("管理员")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.build.name) + " " + c.tpl);
    c.build.setCondition(c.condition);
    ExportToXls(c.build, c.sql, Template(c.tpl), File("report.xls"));
    const auto sheets = ReadXls(File("report.xls"))["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 1);
    const auto sheet = sheets[0].toObject();
    const auto rows = sheet["rows"].toObject();
    EXPECT_EQ(sheet["ncols"].toInt(), c.captions.size());
    QJsonArray title = rows["0"].toArray();
    while (title.size() > c.title.size()) title.removeLast();
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(rows["1"].toArray(), c.captions);
    ASSERT_EQ(sheet["nrows"].toInt(), c.listed + 2);
    QJsonArray found;
    for (int r = 2; r < c.listed + 2; ++r) {
      const auto row = rows[QString::number(r)].toArray();
      if (row[0].toArray() == number(c.key)) found = row;
    }
    EXPECT_EQ(found, c.row);
    // Times show as the page prints them; the user list has none.
    const QJsonArray timeFormats = c.listed == kRecords ? QJsonArray{"yyyy-mm-dd hh:mm:ss"} : QJsonArray{};
    EXPECT_EQ(sheet["dateFormats"].toArray(), timeFormats);
  }

  // The condition holds for one call: the next report prints none.
  ExportToXls(kVellum, UserList("ENG"), Template("eng/userinfo.fr3"), File("report.xls"));
  const auto sheet = ReadXls(File("report.xls"))["sheets"].toArray()[0].toObject();
  const auto title = sheet["rows"].toObject()["0"].toArray();
  EXPECT_EQ(title[0].toArray(), text("User List"));
  EXPECT_EQ(title[1].toArray(), (QJsonArray{"empty", ""}));
}

// A record whose lock clock held no date carries the invalid time; the
// report says so in its own language instead of showing a date in 2000.
TEST(ReportExportsTest, ARecordWithoutAValidTimeSaysSo) {
  auto c = db::Connection::Open((ProgramEnvironment::Folder() / "Orvo_Data.mdb").string(), "qorvex517");
  c->Execute("insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values(9001,1,'2000-01-01 00:00:00',1)");
  std::string sql = kRecordList;
  sql.insert(sql.find(" order by"), " where ORVO_BACKUPRECORD.recordNo=9001");
  const std::pair<const Build*, const char*> cases[] = {{&kVellum, "Invalid time"}, {&kFolian, "无效时间"}};
  for (const auto& [build, text] : cases) {
    SCOPED_TRACE(build->name);
    ExportToXls(*build, sql, Template("eng/lockrecord.fr3"), File("invalid.xls"));
    const auto rows = ReadXls(File("invalid.xls"))["sheets"].toArray()[0].toObject()["rows"].toObject();
    EXPECT_EQ(rows["2"].toArray()[4].toArray(), (QJsonArray{"text", text}));
  }
  c->Execute("delete from ORVO_BACKUPRECORD where recordNo=9001");
}

}  // namespace
}  // namespace orvo::test
