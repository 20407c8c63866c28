/*
 * Runs outside programs to read back the reports the tests write, and makes the QApplication the
 * tests need. Run is the base of the readers: it waits up to a minute, records a test failure when
 * the program does not finish, does not exit normally or exits with a nonzero code, and still
 * returns whatever standard output it got. ReadXls parses that output as JSON, PdfPageCount picks
 * out the Pages line, and PdfText passes it through unchanged.
 */
#include "tests/reportlib/ExternalTools.h"

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace orvo::test {

QString Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // A failed check does not stop the test, so the output read below may be partial or empty.
  const bool finished = process.waitForFinished(60000);
  EXPECT_TRUE(finished) << program.toStdString() << " did not finish";
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                   << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

QJsonObject ReadXls(const QString& file, int edges) {
  QStringList arguments{QStringLiteral(ORVO_TEST_SOURCE_DIR "/read_xls.py"), file};
  if (edges >= 0) arguments << "--edges" << QString::number(edges);
  const QString out = Run("/usr/bin/python3", arguments);
  // Output that is not a JSON object gives an empty QJsonObject, on which the caller's checks then
  // fail.
  return QJsonDocument::fromJson(out.toUtf8()).object();
}

int PdfPageCount(const QString& file) {
  const QString info = Run("pdfinfo", {file});
  const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(info);
  // -1 when pdfinfo printed no Pages line, as happens when it failed and Run returned little or
  // nothing.
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// "-" as the output file sends the text to standard output, and -layout keeps the columns where
// they stand on the page.
QString PdfText(const QString& file) { return Run("pdftotext", {"-layout", file, "-"}); }

}  // namespace orvo::test

#include <QApplication>
#include <QDir>

namespace orvo::test {

void EnsureApplication() {
  // Only the first call makes an application; later calls, or an application made elsewhere first,
  // return at once.
  if (QApplication::instance()) return;
  // Qt keeps settings such as the file dialog's last folder under the
  // configuration home: tests keep theirs apart from the user's.
  static const QString config = QDir::temp().filePath("orvo-reportlib-test-config");
  qputenv("XDG_CONFIG_HOME", config.toUtf8());
  // Static because QApplication keeps using argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "reportlib-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the process ends
}

}  // namespace orvo::test
