// Print and Export reach the report library and the template of the
// language: Folian and chs/ for choice 0, Vellum and eng/ for every other;
// the condition a report prints speaks the language of the program.
#include "app/ui/ReportOutput.h"

#include <gtest/gtest.h>

#include "app/store/Language.h"
#include "app/ui/ReportCondition.h"
#include "reportlib/UniReport.h"
#include "tests/support/ProgramFolder.h"

namespace orvo {
namespace {

TEST(ReportOutputTest, TheLibraryAndTemplateOfTheLanguage) {
  test::ProgramFolder folder;
  EXPECT_EQ(ReportCallFor(0, TReportOutput::Preview), &ShowReport_CHS);
  EXPECT_EQ(ReportCallFor(0, TReportOutput::Xls), &ExportXLS_CHS);
  EXPECT_EQ(ConditionCallFor(0), &SetCondition_CHS);
  EXPECT_EQ(ConditionCallFor(1), &SetCondition_Eng);
  EXPECT_EQ(TemplatePathFor("lockrecord.fr3", 0).toStdString(), (folder / "chs" / "lockrecord.fr3").string());
  for (const std::uint8_t choice : {1, 2}) {
    EXPECT_EQ(ReportCallFor(choice, TReportOutput::Preview), &ShowReport_Eng);
    EXPECT_EQ(ReportCallFor(choice, TReportOutput::Xls), &ExportXLS_Eng);
    EXPECT_EQ(TemplatePathFor("userinfo.fr3", choice).toStdString(),
              (folder / "eng" / "userinfo.fr3").string());
  }
}

// With the installed language files: the fields asked for, in the order
// asked, and nothing for a field left empty.
TEST(ReportOutputTest, TheConditionInTheWordsOfTheLanguage) {
  test::ProgramFolder folder;
  const QDateTime from(QDate(2024, 3, 1), QTime(0, 0)), to(QDate(2024, 3, 31), QTime(23, 59, 59));
  struct Case {
    std::uint8_t language;
    QString id, name;
    bool range;
    const char* expected;
  };
  const Case cases[] = {
      {1, "5", "", true, "Condition: 2024-03-01 00:00:00 to 2024-03-31 23:59:59; User ID 5"},
      {0, "", "王", true, "查询条件：2024-03-01 00:00:00 到 2024-03-31 23:59:59；姓名 王"},
      {0, "7", "O'Neil", false, "查询条件：用户编号 7；姓名 O'Neil"},
      {1, "", "", false, ""},
  };
  for (const Case& c : cases) {
    OpenLanguageFile(c.language);
    TReportCondition condition;
    if (c.range) condition.Range(from, to);
    EXPECT_EQ(condition.Field("user id", c.id).Field("name", c.name).Text().toStdString(), c.expected);
  }
  LanguageFile.reset();
  LanguageChoice = 0;
}

}  // namespace
}  // namespace orvo
