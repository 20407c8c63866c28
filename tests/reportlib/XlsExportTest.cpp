// The XLS export read back by xlrd: sheets, headings, every cell's value and
// type, Chinese text, date cells, long string tables and sheets that
// overflow.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <string>

#include "reportlib/engine/Report.h"
#include "reportlib/engine/Template.h"
#include "reportlib/xls/XlsExport.h"
#include "reportlib/xls/XlsFile.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/TableDataset.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

using report::Cell;
using report::FieldKind;

// Headings for two of the columns; the others keep their column names.
const char* kTemplate = R"(<report>
  <band type="pageHeader" height="8">
    <text left="0" width="20" height="8" column="RECORDNO">No.</text>
    <text left="20" width="60" height="8" column="realname">姓名</text>
  </band>
  <band type="masterData" height="6" dataset="frxDBDataset1">
    <text left="80" width="40" height="6">[frxDBDataset1."opTime"]</text>
  </band>
</report>)";

TableDataset Records() {
  return TableDataset("frxDBDataset1", {{"recordNo", FieldKind::Integer},
                                        {"realname", FieldKind::Text},
                                        {"opTime", FieldKind::DateTime},
                                        {"amount", FieldKind::Real},
                                        {"present", FieldKind::Boolean},
                                        {"note", FieldKind::Unknown}});
}

QJsonArray Row(const QJsonObject& sheet, int row) {
  return sheet["rows"].toObject()[QString::number(row)].toArray();
}

QJsonArray CellOf(const QJsonObject& sheet, int row, int column) {
  return Row(sheet, row).at(column).toArray();
}

class XlsExportTest : public ::testing::Test {
 protected:
  QJsonObject Export(const TableDataset& data, const report::ReportTemplate* tpl,
                     report::xls::RowRange range = {}, int edges = -1) {
    const auto file = dir_ / "out.xls";
    report::xls::XlsExport().Export(tpl, data, range, file);
    return ReadXls(QString::fromStdString(file.string()), edges);
  }

  TempDir dir_;
};

TEST_F(XlsExportTest, WritesEveryValueWithItsTypeUnderTheTemplateHeadings) {
  auto data = Records();
  data.AddRow({Cell{std::int64_t{7}}, Cell{std::string("张三")},
               Cell{std::string("2024-03-05 14:07:09")}, Cell{2.5}, Cell{std::int64_t{1}},
               Cell{std::string("O'Neil")}});
  data.AddRow({Cell{std::int64_t{3000000000}}, Cell{}, Cell{}, Cell{-1e-3}, Cell{std::int64_t{0}},
               Cell{std::int64_t{-12}}});
  data.AddRow({Cell{std::int64_t{-536870912}}, Cell{std::string("")},
               Cell{std::string("2024-13-40 99:00:00")}, Cell{1e300}, Cell{}, Cell{0.1}});
  const auto tpl = report::ParseTemplate(kTemplate, "t");
  const auto book = Export(data, &tpl);

  const auto sheets = book["sheets"].toArray();
  ASSERT_EQ(sheets.size(), 1);
  const auto sheet = sheets[0].toObject();
  EXPECT_EQ(sheet["name"].toString(), "Sheet1");
  EXPECT_EQ(sheet["nrows"].toInt(), 4);
  EXPECT_EQ(sheet["ncols"].toInt(), 6);

  const QJsonArray headings = Row(sheet, 0);
  const QStringList expectedHeadings{"No.", "姓名", "opTime", "amount", "present", "note"};
  for (int c = 0; c < 6; ++c)
    EXPECT_EQ(headings[c].toArray(), (QJsonArray{"text", expectedHeadings[c]})) << c;

  struct Expected {
    int row, column;
    QJsonArray cell;
  };
  const Expected cells[] = {
      {1, 0, {"number", 7}},
      {1, 1, {"text", "张三"}},
      {1, 2, {"date", QJsonArray{2024, 3, 5, 14, 7, 9}}},
      {1, 3, {"number", 2.5}},
      {1, 4, {"boolean", 1}},
      {1, 5, {"text", "O'Neil"}},
      {2, 0, {"number", 3000000000.0}},  // beyond the 30 bits of an RK number
      {2, 1, {"empty", ""}},               // null leaves the cell out
      {2, 2, {"empty", ""}},
      {2, 3, {"number", -1e-3}},
      {2, 4, {"boolean", 0}},
      {2, 5, {"number", -12}},
      {3, 0, {"number", -536870912}},  // the smallest RK integer
      {3, 1, {"text", ""}},
      {3, 2, {"text", "2024-13-40 99:00:00"}},  // not a date-time: kept as text
      {3, 3, {"number", 1e300}},
      {3, 5, {"number", 0.1}},
  };
  for (const auto& e : cells)
    EXPECT_EQ(CellOf(sheet, e.row, e.column), e.cell) << e.row << "," << e.column;

  // Widths in 1/256 characters: from the heading's 20 mm, from the data
  // band's 40 mm field, and the minimum of a column the template lacks.
  const auto widths = sheet["widths"].toArray();
  EXPECT_NEAR(widths[0].toDouble() / 256, 20 / 1.9 + 1, 0.01);
  EXPECT_NEAR(widths[2].toDouble() / 256, 40 / 1.9 + 1, 0.01);
  EXPECT_NEAR(widths[3].toDouble() / 256, 10, 0.01);
}

TEST_F(XlsExportTest, WithoutTemplateTheColumnNamesHeadTheTable) {
  auto data = Records();
  const auto book = Export(data, nullptr);
  const auto sheet = book["sheets"].toArray()[0].toObject();
  EXPECT_EQ(sheet["nrows"].toInt(), 1);
  EXPECT_EQ(CellOf(sheet, 0, 0), (QJsonArray{"text", "recordNo"}));
  EXPECT_EQ(CellOf(sheet, 0, 2), (QJsonArray{"text", "opTime"}));
}

// 70,000 rows: 65,535 on the first sheet under its headings, the rest on a
// second sheet with the headings again.
TEST_F(XlsExportTest, RowsBeyondOneSheetContinueOnTheNext) {
  TableDataset data("frxDBDataset1", {{"recordNo", FieldKind::Integer},
                                      {"opTime", FieldKind::DateTime}});
  for (int i = 1; i <= 70000; ++i)
    data.AddRow({Cell{std::int64_t{i}}, Cell{std::string("2024-01-01 00:00:00")}});
  const auto book = Export(data, nullptr, {}, 2);
  const auto sheets = book["sheets"].toArray();
  ASSERT_EQ(sheets.size(), 2);
  const auto first = sheets[0].toObject(), second = sheets[1].toObject();
  EXPECT_EQ(first["name"].toString(), "Sheet1");
  EXPECT_EQ(second["name"].toString(), "Sheet2");
  EXPECT_EQ(first["nrows"].toInt(), 65536);
  EXPECT_EQ(second["nrows"].toInt(), 70000 - 65535 + 1);
  EXPECT_EQ(CellOf(first, 0, 0), (QJsonArray{"text", "recordNo"}));
  EXPECT_EQ(CellOf(second, 0, 0), (QJsonArray{"text", "recordNo"}));
  EXPECT_EQ(CellOf(first, 65535, 0), (QJsonArray{"number", 65535}));
  EXPECT_EQ(CellOf(second, 1, 0), (QJsonArray{"number", 65536}));
  EXPECT_EQ(CellOf(second, 4465, 0), (QJsonArray{"number", 70000}));
  EXPECT_EQ(CellOf(second, 4465, 1), (QJsonArray{"date", QJsonArray{2024, 1, 1, 0, 0, 0}}));
}

// Thousands of distinct texts, some longer than a record, narrow and wide:
// the shared string table spreads over CONTINUE records and every text comes
// back whole.
TEST_F(XlsExportTest, LongStringTablesSurviveTheirContinuation) {
  TableDataset data("frxDBDataset1", {{"text", FieldKind::Text}});
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    std::string text = "name " + std::to_string(i);
    if (i % 7 == 0) text += " 王小明";
    if (i % 500 == 0) {
      for (int k = 0; k < 3000 + i; ++k) text += i % 1000 == 0 ? "长" : "x";  // over 8 KB
    }
    texts.push_back(text);
    data.AddRow({Cell{text}});
  }
  data.AddRow({Cell{texts[7]}});  // a repeat shares its string
  const auto book = Export(data, nullptr);
  const auto sheet = book["sheets"].toArray()[0].toObject();
  ASSERT_EQ(sheet["nrows"].toInt(), 3002);
  for (int i = 0; i < 3000; ++i)
    ASSERT_EQ(CellOf(sheet, i + 1, 0), (QJsonArray{"text", QString::fromStdString(texts[i])}))
        << "row " << i + 1;
  EXPECT_EQ(CellOf(sheet, 3001, 0), (QJsonArray{"text", QString::fromStdString(texts[7])}));
}

TEST_F(XlsExportTest, PageRangeExportsTheRowsOfThosePages) {
  TableDataset data("frxDBDataset1", {{"recordNo", FieldKind::Integer}});
  for (int i = 1; i <= 100; ++i) data.AddRow({Cell{std::int64_t{i}}});
  report::Report report;
  report.Load(report::ParseTemplate(R"(<report>
      <page top="10" bottom="10"/>
      <band type="masterData" height="10" dataset="frxDBDataset1"/></report>)", "t"));
  report.SetMainDataset(&data);
  report.Prepare();  // 27 rows a page: 277 mm / 10 mm
  ASSERT_EQ(report.PreparedPages().PageCount(), 4);

  const auto range = report::xls::RowsOfPages(report.PreparedPages(), 2, 3);
  EXPECT_EQ(range.first, 27);
  EXPECT_EQ(range.count, 54);
  const auto sheet = Export(data, report.Template(), range)["sheets"].toArray()[0].toObject();
  EXPECT_EQ(sheet["nrows"].toInt(), 55);
  EXPECT_EQ(CellOf(sheet, 1, 0), (QJsonArray{"number", 28}));
  EXPECT_EQ(CellOf(sheet, 54, 0), (QJsonArray{"number", 81}));

  const auto beyond = report::xls::RowsOfPages(report.PreparedPages(), 5, 9);
  EXPECT_EQ(beyond.count, 0);
}

TEST_F(XlsExportTest, UnwritableFileIsAnErrorNamingIt) {
  auto data = Records();
  const auto file = dir_ / "no" / "such" / "folder" / "out.xls";
  try {
    report::xls::XlsExport().Export(nullptr, data, {}, file);
    ADD_FAILURE() << "no error";
  } catch (const report::xls::WriteError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace orvo::test
