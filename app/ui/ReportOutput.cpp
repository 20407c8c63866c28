/*
 * Chooses the report library's entry points by language choice. Choice 0 selects the Chinese calls
 * and the chs folder, and any other value selects the English calls and the eng folder. RunReport
 * hands the condition over before the report itself.
 */
#include "app/ui/ReportOutput.h"

#include <string>

#include "app/store/Language.h"
#include "common/ProgramDir.h"
#include "reportlib/UniReport.h"

namespace orvo {
TReportCall ReportCallFor(std::uint8_t languageChoice, TReportOutput output) {
  const bool chinese = languageChoice == 0;
  if (output == TReportOutput::Preview) return chinese ? &ShowReport_CHS : &ShowReport_Eng;
  return chinese ? &ExportXLS_CHS : &ExportXLS_Eng;
}

TConditionCall ConditionCallFor(std::uint8_t languageChoice) {
  return languageChoice == 0 ? &SetCondition_CHS : &SetCondition_Eng;
}

QString TemplatePathFor(const char* templateName, std::uint8_t languageChoice) {
  const char* folder = languageChoice == 0 ? "chs" : "eng";
  // For example, "lockrecord.fr3" with choice 1 gives the install directory, then eng, then
  // lockrecord.fr3.
  return QString::fromStdString((InstallDir() / folder / templateName).string());
}

void RunReport(const db::Query& list, const char* templateName, TReportOutput output,
               const QString& condition) {
  if (!list.IsOpen()) return;
  // The texts stay in locals so their c_str pointers live through both library calls.
  const std::string sql = list.FirstLine();
  const std::string templatePath = TemplatePathFor(templateName, LanguageChoice).toStdString();
  // The condition must go first, as the library applies it to its next report.
  ConditionCallFor(LanguageChoice)(condition.toStdString().c_str());
  ReportCallFor(LanguageChoice, output)(sql.c_str(), templatePath.c_str());
}

}  // namespace orvo
