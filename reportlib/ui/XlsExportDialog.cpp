/*
 * Runs the XLS export from the preview: first an options dialog for which rows to write and
 * whether to open the file, then the save dialog, then the exporter with a modal progress window.
 * The rows are either all of the dataset's, or those printed on a page range, which RowsOfPages
 * turns into a row range. An exception from the exporter closes the progress window and shows the
 * write error. The file is opened afterwards only on success and only when the operator asked.
 */
#include "reportlib/ui/XlsExportDialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include "reportlib/engine/Dataset.h"
#include "reportlib/engine/PreparedReport.h"
#include "reportlib/ui/EngineTexts.h"
#include "reportlib/ui/ErrorWindow.h"
#include "reportlib/ui/SaveFileDialog.h"
#include "reportlib/xls/XlsExport.h"
#include "reportlib/xls/XlsFile.h"

namespace orvo::report {
namespace {

// Filled by AskOptions only when the operator confirms; fromPage and toPage are 1-based.
struct XlsOptions {
  bool allRows = true;
  int fromPage = 1, toPage = 1;
  bool openAfterExport = false;
};

// Which rows (all, or those printed on a range of pages) and whether to open
// the file afterwards.
bool AskOptions(QWidget* parent, const EngineTexts& texts, int pageCount, XlsOptions& options) {
  QDialog dialog(parent);
  dialog.setObjectName("dlgXlsOptions");
  dialog.setWindowTitle(texts.xlsOptionsTitle);

  auto* all = new QRadioButton(texts.allRows);
  all->setObjectName("rbAllRows");
  all->setChecked(true);
  auto* pages = new QRadioButton(texts.pagesFrom);
  pages->setObjectName("rbPages");
  auto* from = new QSpinBox;
  from->setObjectName("eFromPage");
  auto* to = new QSpinBox;
  to->setObjectName("eToPage");
  for (auto* spin : {from, to}) {
    // The range 1 to 1 for an empty report keeps the minimum no higher than the maximum. Both
    // boxes stay disabled until the page choice is picked.
    spin->setRange(1, std::max(pageCount, 1));
    spin->setEnabled(false);
  }
  // setValue clamps to the range, so a page count of 0 shows 1.
  to->setValue(pageCount);
  // Both radio buttons share one parent and exclude each other, so checking All rows toggles this
  // one off and disables the boxes again.
  QObject::connect(pages, &QRadioButton::toggled, from, &QSpinBox::setEnabled);
  QObject::connect(pages, &QRadioButton::toggled, to, &QSpinBox::setEnabled);
  // Raising the minimum also raises a lower current value, so to never falls below from: with to
  // at 3, setting from to 5 makes to 5.
  QObject::connect(from, &QSpinBox::valueChanged, to, [to](int v) { to->setMinimum(v); });

  auto* range = new QGroupBox(texts.rows);
  auto* grid = new QGridLayout(range);
  // All rows spans the four columns of the page row below it.
  grid->addWidget(all, 0, 0, 1, 4);
  grid->addWidget(pages, 1, 0);
  grid->addWidget(from, 1, 1);
  grid->addWidget(new QLabel(texts.pagesTo), 1, 2);
  grid->addWidget(to, 1, 3);

  auto* open = new QCheckBox(texts.openAfterExport);
  open->setObjectName("cbOpenAfter");

  auto* buttons = new QDialogButtonBox;
  buttons->addButton(texts.ok, QDialogButtonBox::AcceptRole)->setObjectName("btnOK");
  buttons->addButton(texts.cancel, QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(range);
  layout->addWidget(open);
  layout->addWidget(buttons);
  // On cancel, options is left untouched and the caller stops.
  if (dialog.exec() != QDialog::Accepted) return false;
  options.allRows = all->isChecked();
  // The page numbers are read even when All rows is chosen; allRows decides whether they are used.
  options.fromPage = from->value();
  options.toPage = to->value();
  options.openAfterExport = open->isChecked();
  return true;
}

}  // namespace

void RunXlsExport(QWidget* parent, const EngineTexts& texts, const xls::XlsExport& exporter,
                  const PreparedReport& prepared) {
  const Dataset* dataset = prepared.BoundDataset();
  // Without a bound dataset there are no rows to write; the preview's toolbar disables the action
  // in that case as well.
  if (!dataset) return;
  XlsOptions options;
  if (!AskOptions(parent, texts, prepared.PageCount(), options)) return;
  const QString file =
      AskFileToSave(parent, "dlgSaveXls", texts.saveXlsCaption, texts.xlsFilter, "xls");
  if (file.isEmpty()) return;
  // The all-rows choice passes a default RowRange; otherwise the chosen pages are mapped to the
  // rows printed on them.
  const xls::RowRange rows = options.allRows
                                 ? xls::RowRange{}
                                 : xls::RowsOfPages(prepared, options.fromPage, options.toPage);

  QProgressDialog progress(parent);
  progress.setObjectName("dlgXlsProgress");
  progress.setWindowTitle(texts.progressTitle);
  // WindowModal blocks only the parent window while the export runs.
  progress.setWindowModality(Qt::WindowModal);
  // Without a cancel button, the export cannot be stopped from this window.
  progress.setCancelButton(nullptr);
  // A minimum duration of 0 shows the window at once instead of after a delay.
  progress.setMinimumDuration(0);
  progress.setAutoClose(true);
  // The exporter calls this with rows done and the total. A total of 0 becomes a maximum of 1,
  // which keeps the bar from turning into a busy indicator, and done is capped at total: 250 of
  // 1000 shows a quarter of the bar.
  auto report = [&](std::int64_t done, std::int64_t total) {
    progress.setMaximum(static_cast<int>(std::max<std::int64_t>(total, 1)));
    progress.setLabelText(texts.progressText.arg(done).arg(total));
    progress.setValue(static_cast<int>(std::min(done, total)));
  };
  try {
    // Shows 0 of the dataset's row count before the first row is written.
    report(0, dataset->RowCount());
    exporter.Export(prepared, rows, file.toStdString(), report);
  } catch (const std::exception& e) {
    // Closed first, so the progress window does not stay over the error window.
    progress.close();
    ShowError(parent, texts, texts.writeError, QString::fromStdString(e.what()));
    return;
  }
  progress.close();
  // openUrl hands the file to the desktop's program for it; a false return shows the file name as
  // the detail.
  if (options.openAfterExport && !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
    ShowError(parent, texts, texts.openFileError, file);
}

}  // namespace orvo::report
