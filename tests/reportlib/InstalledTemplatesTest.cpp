// The four installed templates over the columns of the record and user
// lists: headings and page numbers in the template's language, one row per
// record, the count at the end, and a PDF of every page.
//
// With ORVO_REPORT_SNAPSHOT_DIR set, the PDFs are also left in that folder
// for a person to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <cstdlib>

#include "reportlib/engine/Report.h"
#include "reportlib/render/PdfExport.h"
#include "reportlib/xls/XlsExport.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/TableDataset.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

using report::Cell;
using report::FieldKind;

const char* kNames[] = {"张伟", "Smith", "王芳", "", "李娜", "O'Neil", "刘洋"};

// The record list's columns as the record store's statements name them.
TableDataset RecordList(int rows) {
  TableDataset data("frxDBDataset1", {{"recordNo", FieldKind::Integer},
                                      {"userId", FieldKind::Integer},
                                      {"realname", FieldKind::Text},
                                      {"usersex", FieldKind::Text},
                                      {"opTime", FieldKind::DateTime},
                                      {"openType", FieldKind::Text},
                                      {"lockName", FieldKind::Text}});
  for (int i = 1; i <= rows; ++i) {
    char time[32];
    std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d:%02d", i % 12 + 1, i % 28 + 1,
                  i % 24, i % 60, (i * 7) % 60);
    data.AddRow({Cell{std::int64_t{i}}, Cell{std::int64_t{i % 40 + 1}}, Cell{kNames[i % 7]},
                 Cell{std::string(i % 2 ? "男" : "女")}, Cell{std::string(time)},
                 Cell{std::string(i % 3 ? "Password" : "指纹")}, Cell{std::string(i % 2 ? "Front door" : "后门")}});
  }
  return data;
}

// The user list's columns, in the user store's order.
TableDataset UserList(int rows) {
  TableDataset data("frxDBDataset1", {{"userid", FieldKind::Integer},
                                      {"typeid", FieldKind::Integer},
                                      {"userName", FieldKind::Integer},
                                      {"userSex", FieldKind::Text},
                                      {"limited", FieldKind::Integer},
                                      {"limitedstring", FieldKind::Text},
                                      {"realname", FieldKind::Text},
                                      {"typeid", FieldKind::Integer},
                                      {"usertype", FieldKind::Text}});
  for (int i = 1; i <= rows; ++i)
    data.AddRow({Cell{std::int64_t{i}}, Cell{std::int64_t{1}}, Cell{std::int64_t{i + 100}},
                 Cell{std::string(i % 2 ? "Male" : "女")}, Cell{std::int64_t{i % 3}},
                 Cell{std::string(i % 3 == 1 ? "Administrator" : "普通用户")},
                 Cell{kNames[i % 7]}, Cell{std::int64_t{1}}, Cell{std::string("Fingerprint")}});
  return data;
}

struct Case {
  const char* file;
  bool records;
  int rows;
  const char* firstHeading;
  const char* title;
  const char* pageFormat;  // %1 page, %2 pages
  const char* total;
};

const Case kCases[] = {
    {"eng/lockrecord.fr3", true, 95, "Record No.", "Lock Records", "Page %1 of %2",
     "Total: 95 records"},
    {"chs/lockrecord.fr3", true, 95, "记录号", "开锁记录", "第 %1 页 共 %2 页", "共 95 条记录"},
    {"eng/userinfo.fr3", false, 40, "User ID", "User List", "Page %1 of %2", "Total: 40 users"},
    {"chs/userinfo.fr3", false, 40, "用户编号", "用户列表", "第 %1 页 共 %2 页", "共 40 个用户"},
};

TEST(InstalledTemplatesTest, ListsEveryRowUnderHeadingsWithPageNumbers) {
  EnsureApplication();
  TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const auto data = c.records ? RecordList(c.rows) : UserList(c.rows);
    report::Report report;
    report.SetMainDataset(&data);
    report.SetCondition("Condition: 2024-03-01 00:00:00 to 2024-03-31 23:59:59");
    ASSERT_TRUE(report.LoadFromFile(SourceDataDir() / c.file));
    report.Prepare();
    const auto& prepared = report.PreparedPages();
    ASSERT_GE(prepared.PageCount(), 2);

    std::int64_t rows = 0;
    for (int p = 0; p < prepared.PageCount(); ++p) {
      const auto texts = prepared.Texts(p);
      const auto page = QString(c.pageFormat).arg(p + 1).arg(prepared.PageCount());
      EXPECT_EQ(QString::fromStdString(texts.back()), page);
      EXPECT_NE(std::find(texts.begin(), texts.end(), c.firstHeading), texts.end()) << p;
      rows += prepared.PageAt(p).rowCount;
      // No unresolved expression: every field the template names exists.
      for (const auto& text : texts) EXPECT_EQ(text.find("[frxDBDataset1"), std::string::npos) << text;
    }
    EXPECT_EQ(rows, c.rows);
    const auto first = prepared.Texts(0);
    EXPECT_EQ(first.front(), c.title);
    EXPECT_EQ(first.at(1), "Condition: 2024-03-01 00:00:00 to 2024-03-31 23:59:59");
    EXPECT_EQ(first.at(2).find(QDate::currentDate().toString("yyyy-MM-dd").toStdString()) !=
                  std::string::npos,
              true)
        << first.at(2);
    const auto last = prepared.Texts(prepared.PageCount() - 1);
    EXPECT_EQ(last.at(last.size() - 3), c.total);

    // The XLS export's table: the page's columns under the page's headings.
    const auto columns = report::xls::TableColumns(report.Template(), data);
    EXPECT_EQ(columns.size(), report.Template()->Find(report::BandType::PageHeader)->objects.size());
    EXPECT_EQ(columns.front().title, c.firstHeading);
    // Each field stands under its heading, edge to edge with the next, so
    // the page's grid has no gaps and each column of the table its heading.
    const auto& headings = report.Template()->Find(report::BandType::PageHeader)->objects;
    double right = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const auto* field = columns[i].field;
      EXPECT_DOUBLE_EQ(field->left, right) << columns[i].title;
      EXPECT_DOUBLE_EQ(field->left, headings.at(i).left) << columns[i].title;
      EXPECT_DOUBLE_EQ(field->width, headings.at(i).width) << columns[i].title;
      right = field->left + field->width;
    }

    const QString pdf = QString::fromStdString((dir / "report.pdf").string());
    ASSERT_TRUE(report::ExportPdf(prepared, pdf, c.title));
    EXPECT_EQ(PdfPageCount(pdf), prepared.PageCount());
    EXPECT_TRUE(PdfText(pdf).contains(QString::fromUtf8(c.firstHeading)));
    if (const char* keep = std::getenv("ORVO_REPORT_SNAPSHOT_DIR")) {
      const QString target = QDir(keep).filePath(QString(c.file).replace('/', '-') + ".pdf");
      QFile::remove(target);
      QFile::copy(pdf, target);
    }
  }
}

}  // namespace
}  // namespace orvo::test
