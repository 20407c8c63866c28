// Print and Export of the Lock Record window reach the report library of
// the current language with the list's statement and the template of that
// language: the preview speaks the language, and the exported sheet carries
// the template's headings over the downloaded rows.
#include "app/windows/UniLockRecord.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>

#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/ModalScript.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/NoticeLog.h"

namespace orvo {
namespace {

using test::ChooseFile;
using test::Click;
using test::ModalScript;

TEST(LockRecordReportsTest, PrintAndExportSpeakTheLanguageOfTheProgram) {
  // One program folder for the whole test: each library keeps the database
  // connection of its first call.
  test::LockedProgram program({"--records", "30"});
  program.folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=20\ns_readRecord=20\n");
  TfrmLockRecord w;
  w.show();
  w.findChild<QRadioButton*>("rbAll")->click();
  {
    test::NoticeLog notices;
    w.findChild<QPushButton*>("btnDownload")->click();
    ASSERT_EQ(notices.Messages(), QStringList{"success"});
  }

  struct Case {
    std::uint8_t language;
    const char* previewTitle;
    const char* firstHeading;
    const char* file;
  };
  const Case cases[] = {
      {1, "Preview", "Record No.", "english.xls"},
      {0, "预览", "记录号", "chinese.xls"},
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

    const QString file = QString::fromStdString((program.folder / c.file).string());
    ModalScript exportXls;
    exportXls.Then("dlgXlsOptions", [](QWidget* d) { Click(d, "btnOK"); })
        .Then("dlgSaveXls", [&](QWidget* d) { ChooseFile(d, file); });
    exportXls.Start();
    w.findChild<QPushButton*>("btnExport")->click();
    EXPECT_TRUE(exportXls.Done());
    ASSERT_TRUE(QFile::exists(file));
    const QJsonObject sheet = test::ReadXls(file)["sheets"].toArray()[0].toObject();
    EXPECT_EQ(sheet["nrows"].toInt(), 32);  // title, headings and the 30 records
    EXPECT_EQ(sheet["rows"].toObject()["1"].toArray()[0].toArray()[1].toString(), c.firstHeading);
  }
  LanguageChoice = 0;
}

}  // namespace
}  // namespace orvo
