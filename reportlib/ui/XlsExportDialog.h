#pragma once
// The XLS export as the operator sees it: the options dialog, the save
// dialog, a progress window while the file is written, and the file opened
// afterwards when asked for.

class QWidget;

namespace orvo::report {

struct EngineTexts;
class PreparedReport;
namespace xls {
class XlsExport;
}

// Exports the data of the prepared report's dataset. Failures show the
// error window; nothing is thrown.
void RunXlsExport(QWidget* parent, const EngineTexts& texts, const xls::XlsExport& exporter,
                  const PreparedReport& prepared);

}  // namespace orvo::report
