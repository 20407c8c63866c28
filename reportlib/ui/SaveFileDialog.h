#pragma once
// The save dialog of the PDF and XLS exports.

#include <QString>

class QWidget;

namespace orvo::report {

// Asks for a file to write; empty when the operator cancelled. The name
// always ends in "." + suffix: it is added when the operator left it out.
QString AskFileToSave(QWidget* parent, const QString& objectName, const QString& caption,
                      const QString& filter, const QString& suffix);

}  // namespace orvo::report
