#pragma once
// The independent tools the report tests read their output with: xlrd (run
// by Debian's /usr/bin/python3) for XLS files, poppler's pdfinfo, pdftotext
// and pdftoppm for PDF files.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orvo::test {

// Runs a program and returns its standard output; fails the test when it
// does not exit with 0.
QString Run(const QString& program, const QStringList& arguments);

// The workbook as read_xls.py prints it; edges >= 0 lists only the first
// `edges` rows and the last row of each sheet.
QJsonObject ReadXls(const QString& file, int edges = -1);

int PdfPageCount(const QString& file);
QString PdfText(const QString& file);  // pages separated by form feeds

}  // namespace orvo::test

namespace orvo::test {

// The QApplication that painting and windows need, made on first use and
// kept for the test program's run.
void EnsureApplication();

}  // namespace orvo::test
