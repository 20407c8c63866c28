// One of the two builds of the report library: ORVO_REPORT_LANGUAGE picks the
// engine's texts, ORVO_SHOW_REPORT, ORVO_EXPORT_XLS and ORVO_SET_CONDITION
// the export names.

#include "reportlib/UniReport.h"

#include "reportlib/library/ReportLibrary.h"
#include "reportlib/ui/EngineTexts.h"

#define ORVO_CONCAT2(a, b) a##b
#define ORVO_CONCAT(a, b) ORVO_CONCAT2(a, b)

namespace {

orvo::report::ReportLibrary& Library() {
  static orvo::report::ReportLibrary library(orvo::report::ORVO_CONCAT(ORVO_REPORT_LANGUAGE, Texts)());
  return library;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void ORVO_SHOW_REPORT(const char* sql,
                                                                        const char* templatePath) {
  Library().ShowReport(sql, templatePath);
}

extern "C" __attribute__((visibility("default"))) void ORVO_EXPORT_XLS(const char* sql,
                                                                       const char* templatePath) {
  Library().ExportXLS(sql, templatePath);
}

extern "C" __attribute__((visibility("default"))) void ORVO_SET_CONDITION(const char* condition) {
  Library().SetCondition(condition);
}
