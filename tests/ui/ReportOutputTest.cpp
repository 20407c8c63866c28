// Print and Export reach the report library and the template of the
// language: Folian and chs/ for choice 0, Vellum and eng/ for every other.
#include "app/ui/ReportOutput.h"

#include <gtest/gtest.h>

#include "reportlib/UniReport.h"
#include "tests/support/ProgramFolder.h"

namespace orvo {
namespace {

TEST(ReportOutputTest, TheLibraryAndTemplateOfTheLanguage) {
  test::ProgramFolder folder;
  EXPECT_EQ(ReportCallFor(0, TReportOutput::Preview), &ShowReport_CHS);
  EXPECT_EQ(ReportCallFor(0, TReportOutput::Xls), &ExportXLS_CHS);
  EXPECT_EQ(TemplatePathFor("lockrecord.fr3", 0).toStdString(), (folder / "chs" / "lockrecord.fr3").string());
  for (const std::uint8_t choice : {1, 2}) {
    EXPECT_EQ(ReportCallFor(choice, TReportOutput::Preview), &ShowReport_Eng);
    EXPECT_EQ(ReportCallFor(choice, TReportOutput::Xls), &ExportXLS_Eng);
    EXPECT_EQ(TemplatePathFor("userinfo.fr3", choice).toStdString(),
              (folder / "eng" / "userinfo.fr3").string());
  }
}

}  // namespace
}  // namespace orvo
