// Print and Export of the User Manage window reach the report library of
// the current language with the list's statement and the user template of
// that language: the preview speaks the language, and the exported sheet
// holds the template's headings over exactly the rows listed.
#include "app/windows/UniUserManage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QSpinBox>

#include "app/ui/widgets/TLabeledEdit.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/ModalScript.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/NoticeLog.h"

namespace orvo {
namespace {

using test::ChooseFile;
using test::Click;
using test::ModalScript;

// Exports the window's list into file and returns the sheet's rows.
QJsonObject ExportedRows(TfrmUserManage& w, const QString& file) {
  ModalScript exportXls;
  exportXls.Then("dlgXlsOptions", [](QWidget* d) { Click(d, "btnOK"); })
      .Then("dlgSaveXls", [&](QWidget* d) { ChooseFile(d, file); });
  exportXls.Start();
  w.findChild<QPushButton*>("btnExport")->click();
  EXPECT_TRUE(exportXls.Done());
  if (!QFile::exists(file)) return {};
  return test::ReadXls(file)["sheets"].toArray()[0].toObject();
}

QString Cell(const QJsonObject& sheet, int row, int column) {
  return sheet["rows"].toObject()[QString::number(row)].toArray()[column].toArray()[1].toVariant().toString();
}

// The sheet's column under a heading; -1 when there is none. The headings
// are the second row, under the report's title.
int ColumnUnder(const QJsonObject& sheet, const QString& heading) {
  const QJsonArray headings = sheet["rows"].toObject()["1"].toArray();
  for (int c = 0; c < headings.size(); ++c)
    if (headings[c].toArray()[1].toString() == heading) return c;
  return -1;
}

TEST(UserManageReportsTest, PrintAndExportSpeakTheLanguageOfTheProgram) {
  // One program folder for the whole test: each library keeps the database
  // connection of its first call.
  test::LockedProgram program({"--users", "40"});
  program.folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=20\ns_readUserInfo=20\n");
  TfrmUserManage w;
  w.show();
  {
    test::NoticeLog notices;
    w.findChild<QPushButton*>("btnDownload")->click();
    ASSERT_EQ(notices.Messages(), QStringList{"success"});
  }

  struct Case {
    std::uint8_t language;
    const char* previewTitle;
    const char* userIdHeading;
    const char* file;
  };
  const Case cases[] = {
      {1, "Preview", "User ID", "english.xls"},
      {0, "预览", "用户编号", "chinese.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    LanguageChoice = c.language;

    QString title;
    ModalScript preview;
    preview.Then("frxPreview", [&](QWidget* p) {
      title = p->windowTitle();
      Click(p, "btnClose");
    });
    preview.Start();
    w.findChild<QPushButton*>("btnPrint")->click();
    EXPECT_TRUE(preview.Done());
    EXPECT_TRUE(title.contains(c.previewTitle)) << title.toStdString();

    const QJsonObject sheet = ExportedRows(w, QString::fromStdString((program.folder / c.file).string()));
    EXPECT_EQ(sheet["nrows"].toInt(), 42);  // title, headings and the 40 users
    const int userId = ColumnUnder(sheet, c.userIdHeading);
    ASSERT_GE(userId, 0);
    EXPECT_EQ(Cell(sheet, 2, userId), "1");
    EXPECT_EQ(Cell(sheet, 41, userId), "40");
  }

  // A queried list goes out as it is listed, a quote in the name included.
  LanguageChoice = 1;
  program.data->ExecuteSQL("update ORVO_USERINFO set realName='O''Neil' where userName=5");
  w.findChild<TLabeledEdit*>("eUserName")->setText("o'neil");
  w.findChild<QPushButton*>("btnQuery")->click();
  const QJsonObject sheet = ExportedRows(w, QString::fromStdString((program.folder / "oneil.xls").string()));
  EXPECT_EQ(sheet["nrows"].toInt(), 3);
  EXPECT_EQ(Cell(sheet, 2, ColumnUnder(sheet, "Name")), "O'Neil");
  LanguageChoice = 0;
}

}  // namespace
}  // namespace orvo
