#pragma once
// The exports of the report library. libVellum.so (English engine texts)
// has ShowReport_Eng and ExportXLS_Eng; libFolian.so (Chinese) has
// ShowReport_CHS and ExportXLS_CHS. Each takes a select statement and the
// full path of a report template, both UTF-8, and returns when the preview
// or the export is over. Failures show the library's own error window;
// nothing is thrown. Call from the interface thread of a QApplication.
//
// SetCondition_Eng and SetCondition_CHS give the next call of their library
// the condition its report prints under the title (UTF-8, the caller's
// words for how the rows were chosen); a call without one prints none.

#ifdef __cplusplus
extern "C" {
#endif

void ShowReport_Eng(const char* sql, const char* templatePath);
void ExportXLS_Eng(const char* sql, const char* templatePath);
void ShowReport_CHS(const char* sql, const char* templatePath);
void ExportXLS_CHS(const char* sql, const char* templatePath);
void SetCondition_Eng(const char* condition);
void SetCondition_CHS(const char* condition);

#ifdef __cplusplus
}
#endif
