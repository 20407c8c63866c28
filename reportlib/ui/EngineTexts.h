#pragma once
// The engine's own texts (preview, dialogs, messages) in one language. Each
// build of the library picks its table: English for Vellum, Chinese for
// Folian. Templates carry their own texts.

#include <QString>

namespace orvo::report {

struct EngineTexts {
  // Preview
  QString previewTitle, print, savePdf, exportXls, close;
  QString firstPage, previousPage, nextPage, lastPage;
  QString pageCount;  // after the page number: %1 = pages
  QString zoom, fitWidth, fitPage;
  // Files
  QString savePdfCaption, pdfFilter, saveXlsCaption, xlsFilter;
  // XLS options and progress
  QString xlsOptionsTitle, rows, allRows, pagesFrom, pagesTo, openAfterExport, ok, cancel;
  QString progressTitle, progressText;  // %1 rows written of %2
  // Errors
  QString errorTitle, databaseOpenError, statementError, templateError, writeError,
      printError, openFileError, unexpectedError;
  // A record time the lock stamped while its clock held no date
  QString invalidTime;
};

const EngineTexts& EnglishTexts();
const EngineTexts& ChineseTexts();

}  // namespace orvo::report
