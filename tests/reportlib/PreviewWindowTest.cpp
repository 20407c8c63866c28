// The preview and the XLS export dialogs, driven as an operator would: page
// navigation, zoom, save as PDF and export to XLS from the preview, in both
// languages, and the error window when a file cannot be written.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QJsonArray>
#include <QJsonObject>

#include "reportlib/engine/Report.h"
#include "reportlib/ui/EngineTexts.h"
#include "reportlib/ui/PageView.h"
#include "reportlib/ui/PreviewWindow.h"
#include "reportlib/xls/XlsExport.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/ModalScript.h"
#include "tests/reportlib/TableDataset.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

using report::Cell;
using report::FieldKind;

// 10 mm rows on A4 with 10 mm margins: 27 rows a page, 70 rows on 3 pages.
const char* kTemplate = R"(<report>
  <page top="10" bottom="10"/>
  <band type="masterData" height="10" dataset="frxDBDataset1">
    <text width="50" height="10">[frxDBDataset1."recordNo"]</text>
  </band>
</report>)";

class PreviewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    for (int i = 1; i <= 70; ++i) data_.AddRow({Cell{std::int64_t{i}}});
    report_.Load(report::ParseTemplate(kTemplate, "t"));
    report_.SetMainDataset(&data_);
    report_.Prepare();
    ASSERT_EQ(report_.PreparedPages().PageCount(), 3);
  }

  // Shows the preview modally while `script` answers it.
  void ShowPreview(ModalScript& script,
                   const report::EngineTexts& texts = report::EnglishTexts()) {
    report::PreviewWindow preview(report_.PreparedPages(), exporter_, texts);
    script.Start();
    preview.exec();
    EXPECT_TRUE(script.Done()) << script.Seen().join(", ").toStdString();
  }

  QString File(const char* name) const { return QString::fromStdString((dir_ / name).string()); }

  TempDir dir_;
  TableDataset data_{"frxDBDataset1", {{"recordNo", FieldKind::Integer}}};
  report::Report report_;
  report::xls::XlsExport exporter_;
};

int PageOf(QWidget* preview) { return preview->findChild<report::PageView*>()->Page() + 1; }

TEST_F(PreviewWindowTest, NavigatesPagesAndZooms) {
  ModalScript script;
  script.Then("frxPreview", [](QWidget* w) {
    EXPECT_TRUE(w->isModal());
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w->windowTitle(), "Preview");
    EXPECT_EQ(w->findChild<QLabel*>("lblPageCount")->text().trimmed(), "of 3");
    auto* page = w->findChild<QSpinBox*>("ePage");
    struct Step {
      const char* control;
      int expected;
    };
    const Step steps[] = {{"btnNext", 2}, {"btnLast", 3}, {"btnNext", 3}, {"btnPrevious", 2},
                          {"btnFirst", 1}, {"btnPrevious", 1}};
    EXPECT_EQ(PageOf(w), 1);
    for (const auto& s : steps) {
      Click(w, s.control);
      EXPECT_EQ(PageOf(w), s.expected) << s.control;
      EXPECT_EQ(page->value(), s.expected) << s.control;
    }
    page->setValue(3);
    EXPECT_EQ(PageOf(w), 3);

    auto* view = w->findChild<report::PageView*>();
    auto* zoom = w->findChild<QComboBox*>("cbbZoom");
    zoom->setCurrentIndex(zoom->findData(100));
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.0);
    zoom->setCurrentIndex(zoom->findText("Page width"));
    const double width = view->Zoom();
    zoom->setCurrentIndex(zoom->findText("Whole page"));
    EXPECT_LT(view->Zoom(), width);  // a maximised window is wider than tall
    Click(w, "btnClose");
  });
  ShowPreview(script);
}

// Printing goes through the print dialog to the printer it sets up; here
// the dialog's file printer, which writes PDF. Cancelling prints nothing.
TEST_F(PreviewWindowTest, PrintsThroughThePrintDialog) {
  ModalScript script;
  script.Then("frxPreview", [](QWidget* w) { Click(w, "btnPrint"); })
      .Then("dlgPrint", [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); })
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnPrint"); })
      .Then("dlgPrint",
            [&](QWidget* w) {
              auto* file = w->findChild<QLineEdit*>("filename");
              ASSERT_NE(file, nullptr);
              file->setText(File("printed.pdf"));
              qobject_cast<QDialog*>(w)->accept();
            })
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnClose"); });
  ShowPreview(script);
  ASSERT_TRUE(QFile::exists(File("printed.pdf")));
  EXPECT_EQ(PdfPageCount(File("printed.pdf")), 3);
  EXPECT_TRUE(PdfText(File("printed.pdf")).contains("70"));
}

TEST_F(PreviewWindowTest, SavesEveryPageAsPdfAddingTheExtension) {
  ModalScript script;
  script.Then("frxPreview", [](QWidget* w) { Click(w, "btnSavePdf"); })
      .Then("dlgSavePdf", [&](QWidget* w) { ChooseFile(w, File("report")); })
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnClose"); });
  ShowPreview(script);
  ASSERT_TRUE(QFile::exists(File("report.pdf")));
  EXPECT_EQ(PdfPageCount(File("report.pdf")), 3);
}

// The options dialog limits the export to the rows printed on the chosen
// pages; a name with another extension gets ".xls" added.
TEST_F(PreviewWindowTest, ExportsTheRowsOfChosenPagesToXls) {
  ModalScript script;
  script.Then("frxPreview", [](QWidget* w) { Click(w, "btnExportXls"); })
      .Then("dlgXlsOptions",
            [](QWidget* w) {
              w->findChild<QRadioButton*>("rbPages")->setChecked(true);
              w->findChild<QSpinBox*>("eFromPage")->setValue(2);
              w->findChild<QSpinBox*>("eToPage")->setValue(2);
              Click(w, "btnOK");
            })
      .Then("dlgSaveXls", [&](QWidget* w) { ChooseFile(w, File("rows.txt")); })
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnClose"); });
  ShowPreview(script);
  ASSERT_TRUE(QFile::exists(File("rows.txt.xls")));
  const auto sheet = ReadXls(File("rows.txt.xls"))["sheets"].toArray()[0].toObject();
  EXPECT_EQ(sheet["nrows"].toInt(), 28);  // headings and rows 28 to 54
  EXPECT_EQ(sheet["rows"].toObject()["1"].toArray()[0].toArray(), (QJsonArray{"number", 28}));
}

TEST_F(PreviewWindowTest, CancelledExportWritesNothing) {
  ModalScript script;
  script.Then("frxPreview", [](QWidget* w) { Click(w, "btnExportXls"); })
      .Then("dlgXlsOptions", [](QWidget* w) { Click(w, "btnCancel"); })
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnExportXls"); })
      .Then("dlgXlsOptions", [](QWidget* w) { Click(w, "btnOK"); })
      .Then("dlgSaveXls", [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); })
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnClose"); });
  ShowPreview(script);
  EXPECT_TRUE(QDir(QString::fromStdString(dir_.Path().string())).isEmpty());
}

// A file that cannot be written (here: its folder is a file) ends in the
// error window, in the build's language, and the preview stays open.
TEST_F(PreviewWindowTest, UnwritableFilesShowTheErrorWindowInItsLanguage) {
  struct Case {
    const report::EngineTexts& texts;
    const char* button;
    const char* dialog;
    bool options;
  };
  const Case cases[] = {
      {report::EnglishTexts(), "btnSavePdf", "dlgSavePdf", false},
      {report::ChineseTexts(), "btnExportXls", "dlgSaveXls", true},
  };
  dir_.WriteFile("blocker", "a file where a folder should be");
  const QString target = File("blocker") + "/report";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    QString message, title;
    ModalScript script;
    script.Then("frxPreview", [&](QWidget* w) { Click(w, c.button); });
    if (c.options) script.Then("dlgXlsOptions", [](QWidget* w) { Click(w, "btnOK"); });
    script.Then(c.dialog, [&](QWidget* w) { ChooseFile(w, target); })
        .Then("frmReportError",
              [&](QWidget* w) {
                title = w->windowTitle();
                message = w->findChild<QLabel*>("lblMessage")->text();
                Click(w, "btnOK");
              })
        .Then("frxPreview", [](QWidget* w) { Click(w, "btnClose"); });
    ShowPreview(script, c.texts);
    EXPECT_EQ(title, c.texts.errorTitle);
    EXPECT_TRUE(message.startsWith(c.texts.writeError)) << message.toStdString();
    EXPECT_TRUE(message.contains(target)) << message.toStdString();
  }
}

// Stands for a database that fails while the rows are read (the file went
// away): from row 30 on, reading throws as the database layer does.
class FailingDataset : public TableDataset {
 public:
  using TableDataset::TableDataset;
  report::Cell At(std::int64_t row, int column) const override {
    if (row >= 30) throw std::runtime_error("disk I/O error");
    return TableDataset::At(row, column);
  }
};

// Such a failure ends in the error window (saving, exporting) or in a page
// that says so; the preview stays open and nothing crashes.
TEST_F(PreviewWindowTest, RowsThatCannotBeReadEndInTheErrorWindow) {
  FailingDataset failing{"frxDBDataset1", {{"recordNo", FieldKind::Integer}}};
  for (int i = 1; i <= 70; ++i) failing.AddRow({Cell{std::int64_t{i}}});
  report_.SetMainDataset(&failing);
  report_.Prepare();
  QStringList errors;
  auto answer = [&](QWidget* w) {
    errors << w->findChild<QLabel*>("lblMessage")->text();
    Click(w, "btnOK");
  };
  ModalScript script;
  script.Then("frxPreview", [](QWidget* w) { Click(w, "btnLast"); w->repaint(); Click(w, "btnSavePdf"); })
      .Then("dlgSavePdf", [&](QWidget* w) { ChooseFile(w, File("failing.pdf")); })
      .Then("frmReportError", answer)
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnExportXls"); })
      .Then("dlgXlsOptions", [](QWidget* w) { Click(w, "btnOK"); })
      .Then("dlgSaveXls", [&](QWidget* w) { ChooseFile(w, File("failing.xls")); })
      .Then("frmReportError", answer)
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnClose"); });
  ShowPreview(script);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[0].startsWith("The file could not be written.")) << errors[0].toStdString();
  for (const auto& e : errors) EXPECT_TRUE(e.contains("disk I/O error")) << e.toStdString();
  EXPECT_TRUE(QDir(QString::fromStdString(dir_.Path().string())).isEmpty());  // no half files
}

TEST_F(PreviewWindowTest, ChineseBuildSpeaksChinese) {
  ModalScript script;
  script.Then("frxPreview", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "预览");
    EXPECT_EQ(w->findChild<QLabel*>("lblPageCount")->text().trimmed(), "共 3 页");
    EXPECT_EQ(w->findChild<QAction*>("btnPrint")->text(), "打印");
    // The button and the dialog it opens call the export by one name.
    EXPECT_EQ(w->findChild<QAction*>("btnExportXls")->text(), "导出 Excel");
    Click(w, "btnExportXls");
  })
      .Then("dlgXlsOptions",
            [](QWidget* w) {
              EXPECT_EQ(w->windowTitle(), "导出 Excel");
              Click(w, "btnOK");
            })
      .Then("dlgSaveXls",
            [&](QWidget* w) {
              EXPECT_EQ(qobject_cast<QFileDialog*>(w)->nameFilters(),
                        QStringList{"Excel file (*.xls)"});
              ChooseFile(w, File("全部"));
            })
      .Then("frxPreview", [](QWidget* w) { Click(w, "btnClose"); });
  ShowPreview(script, report::ChineseTexts());
  const auto sheet = ReadXls(File("全部.xls"))["sheets"].toArray()[0].toObject();
  EXPECT_EQ(sheet["nrows"].toInt(), 71);
}

}  // namespace
}  // namespace orvo::test
