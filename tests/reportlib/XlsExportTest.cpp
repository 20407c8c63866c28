// The XLS export read back by xlrd: the report as a table (title row,
// headings, each cell as the page prints it, with its type), the dataset's
// own columns without a template, long string tables and sheets that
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

// A report that shows five of the dataset's columns, not in the dataset's
// order and not in the order its objects are written: headings marked by
// their column or standing over their field, one field with words around
// it, and the row number "id" that the page never shows.
const char* kTemplate = R"(<report>
  <band type="reportTitle" height="30">
    <text left="0" top="20" width="120" height="6">Printed: [Date] [Time]</text>
    <text left="0" top="2" width="180" height="11" size="18">Lock Records</text>
    <text left="0" top="14" width="180" height="6">[Condition]</text>
    <text left="0" top="27" width="180" height="1" frame="top"></text>
  </band>
  <band type="pageHeader" height="8">
    <text left="0" width="20" height="8" column="RECORDNO">No.</text>
    <text left="20" width="60" height="8" column="realname">姓名</text>
    <text left="80" width="40" height="8">Time</text>
    <text left="120" width="30" height="8">Amount</text>
    <text left="150" width="30" height="8">Note</text>
  </band>
  <band type="masterData" height="6" dataset="frxDBDataset1">
    <text left="150" width="30" height="6">#[frxDBDataset1."note"]</text>
    <text left="0" width="20" height="6">[frxDBDataset1."recordNo"]</text>
    <text left="80" width="40" height="6">[frxDBDataset1."opTime"]</text>
    <text left="20" width="60" height="6">[frxDBDataset1."realname"]</text>
    <text left="121" width="29" height="6">[frxDBDataset1."amount"]</text>
    <text left="0" width="180" height="6" frame="bottom"></text>
  </band>
</report>)";

TableDataset Records() {
  return TableDataset("frxDBDataset1", {{"id", FieldKind::Integer},
                                        {"recordNo", FieldKind::Integer},
                                        {"realname", FieldKind::Text},
                                        {"opTime", FieldKind::DateTime},
                                        {"amount", FieldKind::Real},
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
  // Lays the dataset out with the template (none: nullptr) and exports it.
  QJsonObject Export(const TableDataset& data, const char* templateXml,
                     report::xls::RowRange range = {}, int edges = -1,
                     const std::string& condition = {}) {
    report::Report report;
    if (templateXml) report.Load(report::ParseTemplate(templateXml, "t"));
    report.SetMainDataset(&data);
    report.SetCondition(condition);
    report.Prepare();
    const auto file = dir_ / "out.xls";
    report::xls::XlsExport().Export(report.PreparedPages(), range, file);
    return ReadXls(QString::fromStdString(file.string()), edges);
  }

  TempDir dir_;
};

TEST_F(XlsExportTest, WritesTheColumnsThePageShowsAsItPrintsThem) {
  auto data = Records();
  data.AddRow({Cell{std::int64_t{101}}, Cell{std::int64_t{7}}, Cell{std::string("张三")},
               Cell{std::string("2024-03-05 14:07:09")}, Cell{2.5}, Cell{std::string("O'Neil")}});
  data.AddRow({Cell{std::int64_t{102}}, Cell{std::int64_t{3000000000}}, Cell{}, Cell{}, Cell{-1e-3},
               Cell{std::int64_t{-12}}});
  data.AddRow({Cell{std::int64_t{103}}, Cell{std::int64_t{-536870912}}, Cell{std::string("")},
               Cell{std::string("Invalid time")}, Cell{1e300}, Cell{}});
  const auto book = Export(data, kTemplate, {}, -1, "Condition: user id 7");

  const auto sheets = book["sheets"].toArray();
  ASSERT_EQ(sheets.size(), 1);
  const auto sheet = sheets[0].toObject();
  EXPECT_EQ(sheet["name"].toString(), "Sheet1");
  EXPECT_EQ(sheet["nrows"].toInt(), 5);
  EXPECT_EQ(sheet["ncols"].toInt(), 5);  // the row number "id" is not among them

  // The title is the largest text of the title band; the condition as the
  // page prints it.
  EXPECT_EQ(CellOf(sheet, 0, 0), (QJsonArray{"text", "Lock Records"}));
  EXPECT_EQ(CellOf(sheet, 0, 1), (QJsonArray{"text", "Condition: user id 7"}));
  EXPECT_EQ(CellOf(sheet, 0, 2), (QJsonArray{"empty", ""}));

  const QJsonArray headings = Row(sheet, 1);
  const QStringList expectedHeadings{"No.", "姓名", "Time", "Amount", "Note"};
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(headings[c].toArray(), (QJsonArray{"text", expectedHeadings[c]})) << c;

  struct Expected {
    int row, column;
    QJsonArray cell;
  };
  const Expected cells[] = {
      {2, 0, {"number", 7}},
      {2, 1, {"text", "张三"}},
      {2, 2, {"date", QJsonArray{2024, 3, 5, 14, 7, 9}}},
      {2, 3, {"number", 2.5}},
      {2, 4, {"text", "#O'Neil"}},  // the words around a field stay
      {3, 0, {"number", 3000000000.0}},  // beyond the 30 bits of an RK number
      {3, 1, {"empty", ""}},               // null leaves the cell out
      {3, 2, {"empty", ""}},
      {3, 3, {"number", -1e-3}},
      {3, 4, {"text", "#-12"}},
      {4, 0, {"number", -536870912}},  // the smallest RK integer
      {4, 1, {"text", ""}},
      {4, 2, {"text", "Invalid time"}},  // no date-time: as the page prints it
      {4, 3, {"number", 1e300}},
      {4, 4, {"text", "#"}},
  };
  for (const auto& e : cells)
    EXPECT_EQ(CellOf(sheet, e.row, e.column), e.cell) << e.row << "," << e.column;

  // Widths in 1/256 characters follow the headings (20 mm, 40 mm); a
  // date-time column is at least 20 characters wide.
  const auto widths = sheet["widths"].toArray();
  EXPECT_NEAR(widths[0].toDouble() / 256, 20 / 1.9 + 1, 0.01);
  EXPECT_NEAR(widths[1].toDouble() / 256, 60 / 1.9 + 1, 0.01);
  EXPECT_NEAR(widths[2].toDouble() / 256, 40 / 1.9 + 1, 0.01);
}

// Without a condition the title row carries the title alone; without a
// title band there is no title row.
TEST_F(XlsExportTest, TheTitleRowHoldsWhatTheTitleBandPrints) {
  auto data = Records();
  data.AddRow({Cell{std::int64_t{1}}, Cell{std::int64_t{7}}, Cell{}, Cell{}, Cell{}, Cell{}});
  auto sheet = Export(data, kTemplate)["sheets"].toArray()[0].toObject();
  EXPECT_EQ(Row(sheet, 0), (QJsonArray{QJsonArray{"text", "Lock Records"}, QJsonArray{"empty", ""},
                                       QJsonArray{"empty", ""}, QJsonArray{"empty", ""},
                                       QJsonArray{"empty", ""}}));

  std::string noTitle = kTemplate;
  const auto titleBand = noTitle.find("  <band type=\"reportTitle\"");
  noTitle.erase(titleBand, noTitle.find("  <band type=\"pageHeader\"") - titleBand);
  sheet = Export(data, noTitle.c_str(), {}, -1, "Condition: x")["sheets"].toArray()[0].toObject();
  EXPECT_EQ(sheet["nrows"].toInt(), 2);
  EXPECT_EQ(CellOf(sheet, 0, 0), (QJsonArray{"text", "No."}));
  EXPECT_EQ(CellOf(sheet, 1, 0), (QJsonArray{"number", 7}));
}

TEST_F(XlsExportTest, WithoutTemplateTheColumnNamesHeadTheTable) {
  auto data = Records();
  const auto book = Export(data, nullptr);
  const auto sheet = book["sheets"].toArray()[0].toObject();
  EXPECT_EQ(sheet["nrows"].toInt(), 1);
  EXPECT_EQ(sheet["ncols"].toInt(), 6);
  EXPECT_EQ(CellOf(sheet, 0, 0), (QJsonArray{"text", "id"}));
  EXPECT_EQ(CellOf(sheet, 0, 3), (QJsonArray{"text", "opTime"}));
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
  const char* pages = R"(<report>
      <page top="10" bottom="10"/>
      <band type="masterData" height="10" dataset="frxDBDataset1">
        <text width="20" height="10">[frxDBDataset1."recordNo"] on [Page]</text>
      </band></report>)";
  report::Report report;
  report.Load(report::ParseTemplate(pages, "t"));
  report.SetMainDataset(&data);
  report.Prepare();  // 27 rows a page: 277 mm / 10 mm
  ASSERT_EQ(report.PreparedPages().PageCount(), 4);

  const auto range = report::xls::RowsOfPages(report.PreparedPages(), 2, 3);
  EXPECT_EQ(range.first, 27);
  EXPECT_EQ(range.count, 54);
  // Each row says what its page prints, page number included.
  const auto sheet = Export(data, pages, range)["sheets"].toArray()[0].toObject();
  EXPECT_EQ(sheet["nrows"].toInt(), 55);
  EXPECT_EQ(CellOf(sheet, 1, 0), (QJsonArray{"text", "28 on 2"}));
  EXPECT_EQ(CellOf(sheet, 27, 0), (QJsonArray{"text", "54 on 2"}));
  EXPECT_EQ(CellOf(sheet, 28, 0), (QJsonArray{"text", "55 on 3"}));
  EXPECT_EQ(CellOf(sheet, 54, 0), (QJsonArray{"text", "81 on 3"}));

  const auto beyond = report::xls::RowsOfPages(report.PreparedPages(), 5, 9);
  EXPECT_EQ(beyond.count, 0);
}

TEST_F(XlsExportTest, UnwritableFileIsAnErrorNamingIt) {
  auto data = Records();
  report::Report report;
  report.SetMainDataset(&data);
  report.Prepare();
  const auto file = dir_ / "no" / "such" / "folder" / "out.xls";
  try {
    report::xls::XlsExport().Export(report.PreparedPages(), {}, file);
    ADD_FAILURE() << "no error";
  } catch (const report::xls::WriteError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace orvo::test
