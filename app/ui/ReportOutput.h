#pragma once
// Printing and exporting a list: its statement (the first line of the
// query's SQL text) and a template of the current language go to the report
// library of that language: Folian with chs/<template> for language choice
// 0, Vellum with eng/<template> for any other value.

#include <QString>

#include <cstdint>

#include "db/Database.h"

namespace orvo {

enum class TReportOutput { Preview, Xls };

// Nothing happens when the query is not open. The report prints
// `condition` (ReportCondition) under its title; empty prints none.
void RunReport(const db::Query& list, const char* templateName, TReportOutput output,
               const QString& condition = {});

// The template's path for a language choice.
QString TemplatePathFor(const char* templateName, std::uint8_t languageChoice);

// The library's export for a language choice.
using TReportCall = void (*)(const char* sql, const char* templatePath);
TReportCall ReportCallFor(std::uint8_t languageChoice, TReportOutput output);
// The library's way to hand it the condition of its next report.
using TConditionCall = void (*)(const char* condition);
TConditionCall ConditionCallFor(std::uint8_t languageChoice);

}  // namespace orvo
