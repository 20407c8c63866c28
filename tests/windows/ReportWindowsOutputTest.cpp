// Preview and export of the two report windows through the report library
// of the current language: the lock report previews with Print and exports
// with Export; the user report the other way round. The exported sheet
// holds exactly the rows listed, a name with a quote included.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTimeEdit>

#include "app/ui/widgets/TLabeledEdit.h"
#include "app/windows/UniLockReport.h"
#include "app/windows/UniUserReport.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/ModalScript.h"
#include "tests/support/LockedProgram.h"

namespace orvo {
namespace {

using test::ChooseFile;
using test::Click;
using test::ModalScript;

// The title of the preview a click opened; empty when none opened.
QString PreviewTitle(QPushButton* button) {
  QString title;
  ModalScript preview;
  preview.Then("frxPreview", [&](QWidget* p) {
    title = p->windowTitle();
    Click(p, "btnClose");
  });
  preview.Start();
  button->click();
  EXPECT_TRUE(preview.Done());
  return title;
}

// The sheet an export from a click wrote into file.
QJsonObject ExportedSheet(QPushButton* button, const QString& file) {
  ModalScript exportXls;
  exportXls.Then("dlgXlsOptions", [](QWidget* d) { Click(d, "btnOK"); })
      .Then("dlgSaveXls", [&](QWidget* d) { ChooseFile(d, file); });
  exportXls.Start();
  button->click();
  EXPECT_TRUE(exportXls.Done());
  if (!QFile::exists(file)) return {};
  return test::ReadXls(file)["sheets"].toArray()[0].toObject();
}

// The sheet's column of a heading (the second row, under the title row),
// from its third row on.
QStringList ColumnUnder(const QJsonObject& sheet, const QString& heading) {
  const QJsonObject rows = sheet["rows"].toObject();
  const QJsonArray headings = rows["1"].toArray();
  int column = -1;
  for (int c = 0; c < headings.size(); ++c)
    if (headings[c].toArray()[1].toString() == heading) column = c;
  QStringList cells;
  if (column < 0) return cells;
  for (int r = 2; r < sheet["nrows"].toInt(); ++r)
    cells << rows[QString::number(r)].toArray()[column].toArray()[1].toVariant().toString();
  return cells;
}

// The title row: the report's title and the condition it was listed by.
QStringList TitleRow(const QJsonObject& sheet) {
  QStringList cells;
  for (const auto& cell : sheet["rows"].toObject()["0"].toArray()) cells << cell.toArray()[1].toString();
  while (!cells.isEmpty() && cells.back().isEmpty()) cells.removeLast();
  return cells;
}

TEST(ReportWindowsOutputTest, EachWindowPreviewsAndExportsWithItsOwnButtons) {
  // One program folder for the whole test: each library keeps the database
  // connection of its first call.
  test::LockedProgram program({"--records", "1"});
  auto file = [&](const char* name) { return QString::fromStdString((program.folder / name).string()); };
  program.data->ExecuteSQL(
      "insert into ORVO_USERINFO(userId,userName,realName,userSex,thetime,userType,limited) "
      "values(1,5,'O''Neil','',1,1,0),(2,6,'Li','',1,2,0),(3,7,'Wang','',1,3,1)");
  program.data->ExecuteSQL(
      "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values"
      "(1,5,'2024-03-02 08:00:00',1),(2,6,'2024-03-03 08:00:00',1),(3,5,'2024-03-04 08:00:00',2),"
      "(4,5,'2024-05-04 08:00:00',2)");

  LanguageChoice = 1;
  {
    TfrmLockReport w;
    w.show();
    w.findChild<QDateEdit*>("dtpStartDate")->setDate(QDate(2024, 3, 1));
    w.findChild<QTimeEdit*>("dtpStartTime")->setTime(QTime(0, 0));
    w.findChild<QDateEdit*>("dtpEndDate")->setDate(QDate(2024, 3, 31));
    w.findChild<QTimeEdit*>("dtpEndTime")->setTime(QTime(0, 0));
    w.findChild<TLabeledEdit*>("eUserName")->setText("o'neil");
    w.findChild<QPushButton*>("btnQuery")->click();
    ASSERT_EQ(w.ReportQuery().RowCount(), 2);
    EXPECT_TRUE(PreviewTitle(w.findChild<QPushButton*>("btnPrint")).contains("Preview"));
    const QJsonObject sheet = ExportedSheet(w.findChild<QPushButton*>("btnExport"), file("lock.xls"));
    EXPECT_EQ(ColumnUnder(sheet, "Record No."), (QStringList{"3", "1"}));
    EXPECT_EQ(ColumnUnder(sheet, "Name"), (QStringList{"O'Neil", "O'Neil"}));
    // No language file here: the captions are the program's own texts.
    EXPECT_EQ(TitleRow(sheet), (QStringList{"Lock Records", "Condition: 2024-03-01 00:00:00 to 2024-03-31 "
                                                             "00:00:00; name o'neil"}));
  }

  LanguageChoice = 0;
  {
    TfrmUserReport w;
    w.show();
    w.findChild<QPushButton*>("btnQuery")->click();
    ASSERT_EQ(w.ReportQuery().RowCount(), 3);
    EXPECT_TRUE(PreviewTitle(w.findChild<QPushButton*>("btnExport")).contains("预览"));
    const QJsonObject sheet = ExportedSheet(w.findChild<QPushButton*>("btnPrint"), file("users.xls"));
    EXPECT_EQ(ColumnUnder(sheet, "用户编号"), (QStringList{"5", "6", "7"}));
    EXPECT_EQ(TitleRow(sheet), QStringList{"用户列表"});  // listed by nothing
  }
}

}  // namespace
}  // namespace orvo
