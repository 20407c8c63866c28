#pragma once
// Writes the prepared pages into a PDF file.

#include <QString>

namespace orvo::report {

class PreparedReport;

// False when the file cannot be written.
bool ExportPdf(const PreparedReport& report, const QString& file, const QString& title);

}  // namespace orvo::report
