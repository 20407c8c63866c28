// The report engine without dialogs: templates, expressions, page layout and
// the PDF output.

#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "reportlib/engine/Expression.h"
#include "reportlib/engine/Report.h"
#include "reportlib/engine/Template.h"
#include "reportlib/render/PdfExport.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/TableDataset.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

using report::Cell;
using report::FieldKind;

// A list template: title, headings on every page, one 10 mm row per record,
// "page n of m" in the footer and the row count at the end. Rows are tall
// so that a few dozen rows fill several pages.
const char* kListTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="list" font="WenQuanYi Micro Hei">
  <page paper="A4" orientation="portrait" left="20" top="15" right="20" bottom="15"/>
  <band type="reportTitle" height="20">
    <text left="0" top="0" width="170" height="10" size="16" bold="true" align="center">User list</text>
  </band>
  <band type="pageHeader" height="8">
    <text left="0" top="0" width="30" height="8" column="userName" frame="all" bold="true">User id</text>
    <text left="30" top="0" width="60" height="8" column="realname" frame="all" bold="true">Name</text>
    <text left="90" top="0" width="80" height="8" column="opTime" frame="all" bold="true">Time</text>
  </band>
  <band type="masterData" height="10" dataset="frxDBDataset1">
    <text left="0" top="0" width="30" height="10" frame="all" align="right">[frxDBDataset1."USERNAME"]</text>
    <text left="30" top="0" width="60" height="10" frame="all">[frxDBDataset1."realName"]</text>
    <text left="90" top="0" width="80" height="10" frame="all">[frxDBDataset1."optime"]</text>
  </band>
  <band type="pageFooter" height="10">
    <text left="0" top="2" width="170" height="6" align="center">page [Page] of [TotalPages]</text>
  </band>
  <band type="summary" height="10">
    <text left="0" top="2" width="170" height="6">[Count] rows</text>
  </band>
</report>
)";

// The dataset's field names differ in case from the template's USERNAME, realName and optime, so
// every row the list shows depends on names being matched without regard to case.
TableDataset People(int rows) {
  TableDataset data("frxDBDataset1", {{"userName", FieldKind::Integer},
                                      {"realname", FieldKind::Text},
                                      {"opTime", FieldKind::DateTime}});
  for (int i = 1; i <= rows; ++i)
    data.AddRow({Cell{std::int64_t{i}}, Cell{i % 2 ? std::string("张三") : std::string("Smith")},
                 Cell{std::string("2024-03-05 14:07:09")}});
  return data;
}

// The second argument names the source in error messages; the malformed-template test expects them
// to start with that name followed by ": ".
report::ReportTemplate ListTemplate() { return report::ParseTemplate(kListTemplate, "list"); }

// The list template laid out over `data`.
report::Report PrepareList(const TableDataset& data) {
  // Callers in this file keep the dataset in a local that outlives the returned report.
  report::Report report;
  report.Load(ListTemplate());
  report.SetMainDataset(&data);
  report.Prepare();
  return report;
}

TEST(ReportTemplateTest, RejectsMalformedTemplatesNamingTheFault) {
  struct Case {
    const char* xml;
    const char* mentions;
  };
  // Each entry must make ParseTemplate throw TemplateError, and the message must quote the
  // offending text; the last three cases give NaN spellings as lengths and sizes.
  const Case cases[] = {
      {"<report><band", "not XML"},
      {"<list/>", "<report>"},
      {R"(<report><band type="footer" height="5"/></report>)", "type=\"footer\""},
      {R"(<report><band height="5"/></report>)", "without type"},
      {R"(<report><band type="summary" height="5"/><band type="summary" height="5"/></report>)",
       "second"},
      {R"(<report><band type="summary" height="five"/></report>)", "height=\"five\""},
      {R"(<report><band type="summary" height="5"><text width="-3"/></band></report>)",
       "width=\"-3\""},
      {R"(<report><band type="summary" height="5"><text bold="maybe"/></band></report>)",
       "bold=\"maybe\""},
      {R"(<report><band type="summary" height="5"><text frame="left,middle"/></band></report>)",
       "middle"},
      {R"(<report><page left="150" right="70"/></report>)", "margins"},
      // Found by fuzzing: "nan" passed the range check as a length.
      {R"(<report><band type="summary" height="nan"/></report>)", "height=\"nan\""},
      {R"(<report size="NaN"/>)", "size=\"NaN\""},
      {R"(<report><page left="-nan"/></report>)", "left=\"-nan\""},
  };
  for (const auto& c : cases) {
    try {
      report::ParseTemplate(c.xml, "t.fr3");
      // Reached only when parsing did not throw; the failure is recorded and the loop moves on to
      // the next case.
      ADD_FAILURE() << "accepted: " << c.xml;
    } catch (const report::TemplateError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
      // rfind with start position 0 can match only at the very beginning, so this tests that the
      // message starts with the source name.
      EXPECT_EQ(std::string(e.what()).rfind("t.fr3: ", 0), 0u) << e.what();
    }
  }
}

TEST(ReportTemplateTest, ReadsPageBandsAndTextObjects) {
  const auto tpl = ListTemplate();
  // A4 portrait is 210 mm wide.
  EXPECT_EQ(tpl.page.Width(), 210);
  EXPECT_EQ(tpl.page.left, 20);
  const auto* header = tpl.Find(report::BandType::PageHeader);
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->objects.size(), 3u);
  const auto& heading = header->objects[1];
  EXPECT_EQ(heading.column, "realname");
  EXPECT_EQ(heading.text, "Name");
  EXPECT_TRUE(heading.font.bold);
  EXPECT_EQ(heading.font.family, "WenQuanYi Micro Hei");  // the report's default font
  // frame="all" sets every side; the left and bottom sides are sampled here.
  EXPECT_TRUE(heading.frame.left && heading.frame.bottom);
  const auto* data = tpl.Find(report::BandType::MasterData);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->dataset, "frxDBDataset1");
  EXPECT_EQ(data->objects[0].align, report::HAlign::Right);

  const auto landscape = report::ParseTemplate(
      R"(<report><page paper="Letter" orientation="landscape"/></report>)", "l");
  // Letter is 215.9 by 279.4 mm (8.5 by 11 inches at 25.4 mm each); landscape puts the long side
  // across, and the comparison allows for rounding in the inch conversion.
  EXPECT_NEAR(landscape.page.Width(), 279.4, 1e-9);
  EXPECT_NEAR(landscape.page.Height(), 215.9, 1e-9);
}

TEST(ReportExpressionTest, ExpandsVariablesAndFieldsByName) {
  auto data = People(3);
  // A fourth row with a null id and a time that cannot be parsed; it also makes [Count] report 4.
  data.AddRow({Cell{}, Cell{std::string("x")}, Cell{std::string("not a time")}});
  report::ExpressionContext c;
  c.dataset = &data;
  c.row = 0;
  c.page = 2;
  c.totalPages = 7;
  c.date = "2024-05-06";
  c.time = "08:09:10";
  struct Case {
    const char* text;
    std::int64_t row;
    const char* expected;
  };
  // Variable, dataset and field names are matched without regard to case; unknown names, other
  // datasets and stray brackets are left as written; row -1 gives an empty field.
  const Case cases[] = {
      {"page [Page] of [TotalPages]", 0, "page 2 of 7"},
      {"第 [PAGE] 页 共 [totalpages] 页", 0, "第 2 页 共 7 页"},
      {"[Date] [Time]", 0, "2024-05-06 08:09:10"},
      {"[Count] rows", 0, "4 rows"},
      {"[frxDBDataset1.\"REALNAME\"]", 0, "张三"},
      {"[FRXDBDATASET1.\"realname\"]!", 1, "Smith!"},
      {"[frxDBDataset1.\"opTime\"]", 0, "2024-03-05 14:07:09"},
      {"id [frxDBDataset1.\"userName\"]", 2, "id 3"},
      {"[frxDBDataset1.\"userName\"]", 3, ""},               // null
      {"[frxDBDataset1.\"opTime\"]", 3, "not a time"},       // shown as stored
      {"[frxDBDataset1.\"nosuch\"]", 0, "[frxDBDataset1.\"nosuch\"]"},
      {"[other.\"realname\"]", 0, "[other.\"realname\"]"},
      {"[Unknown] [ and ] alone", 0, "[Unknown] [ and ] alone"},
      {"[frxDBDataset1.\"realname\"]", -1, ""},  // a field outside the data band
  };
  for (const auto& k : cases) {
    c.row = k.row;
    EXPECT_EQ(report::ExpandText(k.text, c), k.expected) << k.text;
  }
}

// Every row once, in order, on pages that each carry the headings and the
// footer "page n of m"; the title on the first page only, the count at the
// end.
TEST(ReportLayoutTest, RowsFlowOverPagesWithHeadingsAndPageNumbers) {
  auto data = People(60);
  const auto report = PrepareList(data);
  const auto& prepared = report.PreparedPages();
  // Rows end 10 mm (footer) above the 15 mm bottom margin, at 272 mm: 22 rows
  // on page 1 (from 43 mm, below title and headings), 24 on page 2 (from
  // 23 mm), the remaining 14 and the summary on page 3.
  ASSERT_EQ(prepared.PageCount(), 3);
  std::int64_t expectedRow = 0;
  for (int p = 0; p < prepared.PageCount(); ++p) {
    const auto texts = prepared.Texts(p);
    SCOPED_TRACE("page " + std::to_string(p + 1));
    // On page 1 the title is text 0, so the first heading is at index 1; on later pages the
    // headings come first.
    EXPECT_EQ(texts.at(p == 0 ? 1 : 0), "User id");
    // The footer is the last text on every page.
    EXPECT_EQ(texts.back(), "page " + std::to_string(p + 1) + " of 3");
    EXPECT_EQ(texts.front() == "User list", p == 0);
    const auto& page = prepared.PageAt(p);
    EXPECT_EQ(page.firstRow, expectedRow);
    for (const auto& placed : page.bands) {
      // No band may reach below 297 - 15 = 282 mm; 1e-9 absorbs floating-point error in the summed
      // band heights.
      EXPECT_LE(placed.top + placed.band->height, 297 - 15 + 1e-9);
      // Bands that are not data bands have row -1; data bands must carry consecutive rows across
      // page breaks, so rows that are skipped, repeated or out of order all fail here.
      if (placed.row >= 0) {
        EXPECT_EQ(placed.row, expectedRow++);
      }
    }
  }
  // All 60 rows were placed exactly once.
  EXPECT_EQ(expectedRow, 60);
  EXPECT_EQ(prepared.PageAt(0).rowCount, 22);
  EXPECT_EQ(prepared.PageAt(1).rowCount, 24);
  const auto last = prepared.Texts(2);
  // The summary comes just before the footer on the last page, so it is the second-to-last text.
  EXPECT_EQ(last.at(last.size() - 2), "60 rows");
}

TEST(ReportLayoutTest, SummaryThatNoLongerFitsStartsAPage) {
  // 22 rows fill page 1 up to 263 mm; the 10 mm summary goes to page 2.
  auto data = People(22);
  const auto report = PrepareList(data);
  // 263 + 10 = 273 mm would pass the 272 mm limit above the footer, so page 2 holds only the
  // summary.
  ASSERT_EQ(report.PreparedPages().PageCount(), 2);
  EXPECT_EQ(report.PreparedPages().PageAt(1).rowCount, 0);
  const auto texts = report.PreparedPages().Texts(1);
  // Page 2's texts are the three headings (indices 0 to 2), then the summary, then the footer.
  EXPECT_EQ(texts.at(3), "22 rows");
  EXPECT_EQ(texts.back(), "page 2 of 2");
}

TEST(ReportLayoutTest, DataBandRepeatsOnlyOverTheDatasetItNames) {
  auto data = People(5);
  // After the rename the master data band's dataset name no longer matches, so the band produces
  // no rows, yet one page is still laid out.
  data.SetName("otherDataset");
  const auto report = PrepareList(data);
  ASSERT_EQ(report.PreparedPages().PageCount(), 1);
  EXPECT_EQ(report.PreparedPages().PageAt(0).rowCount, 0);
}

TEST(ReportLayoutTest, EmptyDatasetStillGivesTitleHeadingsAndCount) {
  // With zero rows the title, headings, summary and footer still appear, and [Count] gives 0.
  auto data = People(0);
  const auto report = PrepareList(data);
  ASSERT_EQ(report.PreparedPages().PageCount(), 1);
  const auto texts = report.PreparedPages().Texts(0);
  EXPECT_EQ(texts.front(), "User list");
  EXPECT_EQ(texts.at(texts.size() - 2), "0 rows");
  EXPECT_EQ(texts.back(), "page 1 of 1");
}

TEST(ReportLoadTest, MissingFileGivesAnEmptyReportOfOneBlankPage) {
  TempDir dir;
  dir.WriteFile("list.fr3", kListTemplate);
  auto data = People(3);
  report::Report report;
  report.SetMainDataset(&data);
  // LoadFromFile returns true when the file loads.
  ASSERT_TRUE(report.LoadFromFile(dir / "list.fr3"));
  EXPECT_FALSE(report.IsEmpty());

  // A missing file returns false instead of throwing.
  EXPECT_FALSE(report.LoadFromFile(dir / "missing.fr3"));  // clears what was loaded
  EXPECT_TRUE(report.IsEmpty());
  report.Prepare();
  ASSERT_EQ(report.PreparedPages().PageCount(), 1);
  // An empty report still prepares to one page, and that page holds no texts.
  EXPECT_TRUE(report.PreparedPages().Texts(0).empty());

  dir.WriteFile("broken.fr3", "<report><band type=");
  // A good template is loaded first, so the IsEmpty check after the throw shows that a broken file
  // also clears the report.
  report.Load(ListTemplate());
  EXPECT_THROW(report.LoadFromFile(dir / "broken.fr3"), report::TemplateError);
  EXPECT_TRUE(report.IsEmpty());
}

// The PDF holds every page, with the texts of each page on it, Chinese
// included.
TEST(ReportPdfTest, WritesEveryPageWithItsTexts) {
  EnsureApplication();
  TempDir dir;
  auto data = People(60);
  const auto list = PrepareList(data);
  const QString file = QString::fromStdString((dir / "list.pdf").string());
  ASSERT_TRUE(report::ExportPdf(list.PreparedPages(), file, "User list"));
  EXPECT_EQ(PdfPageCount(file), 3);
  // PdfText separates pages with form feeds; ASSERT_GE allows for an extra piece after the last
  // separator.
  const QStringList pages = PdfText(file).split('\f');
  ASSERT_GE(pages.size(), 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_TRUE(pages[p].contains(QString("page %1 of 3").arg(p + 1))) << p;
    EXPECT_TRUE(pages[p].contains("User id")) << p;
  }
  // Row 0, which is on page 1, holds 张三, so the Chinese text must survive the export.
  EXPECT_TRUE(pages[0].contains("张三"));
  EXPECT_TRUE(pages[0].contains("2024-03-05 14:07:09"));
  EXPECT_TRUE(pages[2].contains("60 rows"));

  // The folder does not exist, so ExportPdf must report failure by returning false.
  EXPECT_FALSE(report::ExportPdf(list.PreparedPages(),
                                 QString::fromStdString((dir / "no/such/folder/x.pdf").string()),
                                 "x"));
}

}  // namespace
}  // namespace orvo::test
