/*
 * A modal preview dialog that shows a PageView in a scroll area below a toolbar with print, PDF,
 * XLS, zoom and page navigation. Every page move goes through GoTo, which takes a 1-based number,
 * lets the view clamp it and copies the result into the spin box. Zoom choices go through
 * ApplyZoom, which also runs whenever the scroll area's viewport is resized. Printing and PDF run
 * inside Guarded, so an exception from reading rows becomes an error window. The report, exporter
 * and texts are held by reference and must outlive the window.
 */
#include "reportlib/ui/PreviewWindow.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "reportlib/engine/PreparedReport.h"
#include "reportlib/render/PageLayout.h"
#include "reportlib/render/PagePainter.h"
#include "reportlib/render/PdfExport.h"
#include "reportlib/ui/EngineTexts.h"
#include "reportlib/ui/ErrorWindow.h"
#include "reportlib/ui/PageView.h"
#include "reportlib/ui/SaveFileDialog.h"
#include "reportlib/ui/XlsExportDialog.h"

namespace orvo::report {
namespace {

// Zoom choices: the two fits, then percentages.
constexpr int kFitWidth = -1, kFitPage = -2;
// The combo's data values: positive ones are percentages, and the two negative constants mark the
// fits, so they cannot collide.
constexpr int kPercentages[] = {50, 75, 100, 150, 200};

// The desktop theme's icon where there is one, else the style's.
QAction* AddAction(QToolBar* bar, const char* name, const QString& text, const char* themeIcon,
                   QStyle::StandardPixmap fallback) {
  // fromTheme returns the style's fallback icon when the theme has none of that name.
  const QIcon icon = QIcon::fromTheme(themeIcon, bar->style()->standardIcon(fallback));
  QAction* action = bar->addAction(icon, text);
  action->setObjectName(name);
  action->setToolTip(text);
  return action;
}

}  // namespace

PreviewWindow::PreviewWindow(const PreparedReport& report, const xls::XlsExport& exporter,
                             const EngineTexts& texts, QWidget* parent)
    : QDialog(parent), report_(report), exporter_(exporter), texts_(texts) {
  setObjectName("frxPreview");
  setWindowTitle(texts.previewTitle);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setModal(true);

  auto* bar = new QToolBar(this);
  bar->setObjectName("tbPreview");
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // view_ and scroll_ must exist before BuildToolBar, because the handlers it connects use them.
  view_ = new PageView(report, this);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("scrollPages");
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  scroll_->setWidget(view_);
  // The viewport's resize events drive the fit zooms through eventFilter.
  scroll_->viewport()->installEventFilter(this);
  BuildToolBar(bar);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(scroll_, 1);

  // Maximised where a window manager does it; restored, or without one, the
  // window still fills most of the screen instead of its layout's minimum.
  if (const QScreen* s = screen()) resize(s->availableGeometry().size() * 4 / 5);
  setWindowState(windowState() | Qt::WindowMaximized);
  // This runs after BuildToolBar because GoTo writes into pageEdit_, which BuildToolBar creates.
  GoTo(1);
}

void PreviewWindow::BuildToolBar(QToolBar* bar) {
  connect(AddAction(bar, "btnPrint", texts_.print, "document-print", QStyle::SP_ComputerIcon),
          &QAction::triggered, this, &PreviewWindow::PrintPages);
  connect(AddAction(bar, "btnSavePdf", texts_.savePdf, "document-save-as", QStyle::SP_DialogSaveButton),
          &QAction::triggered, this, &PreviewWindow::SavePdf);
  QAction* xls = AddAction(bar, "btnExportXls", texts_.exportXls, "x-office-spreadsheet",
                            QStyle::SP_FileDialogDetailedView);
  // XLS export needs a dataset bound to the report; without one the action stays disabled.
  xls->setEnabled(report_.BoundDataset() != nullptr);
  connect(xls, &QAction::triggered, this, &PreviewWindow::ExportXls);
  bar->addSeparator();

  bar->addWidget(new QLabel(texts_.zoom + " "));
  zoom_ = new QComboBox(bar);
  zoom_->setObjectName("cbbZoom");
  zoom_->addItem(texts_.fitWidth, kFitWidth);
  zoom_->addItem(texts_.fitPage, kFitPage);
  // The first item added, page width, becomes current. The signal is connected only after the
  // items are in, so filling the combo calls no ApplyZoom; the first viewport resize applies the
  // zoom.
  for (int percent : kPercentages) zoom_->addItem(QString("%1%").arg(percent), percent);
  bar->addWidget(zoom_);
  connect(zoom_, &QComboBox::currentIndexChanged, this, &PreviewWindow::ApplyZoom);
  bar->addSeparator();

  connect(AddAction(bar, "btnFirst", texts_.firstPage, "go-first", QStyle::SP_MediaSkipBackward),
          &QAction::triggered, this, [this] { GoTo(1); });
  connect(AddAction(bar, "btnPrevious", texts_.previousPage, "go-previous",
                    QStyle::SP_MediaSeekBackward),
          &QAction::triggered, this, [this] { GoTo(CurrentPage() - 1); });
  pageEdit_ = new QSpinBox(bar);
  pageEdit_->setObjectName("ePage");
  // A report with no pages still gets the range 1 to 1, keeping the maximum no lower than the
  // minimum.
  pageEdit_->setRange(1, std::max(report_.PageCount(), 1));
  // Without keyboard tracking, valueChanged fires on Enter or on losing focus, not on each digit,
  // so typing 12 does not first jump to page 1.
  pageEdit_->setKeyboardTracking(false);
  bar->addWidget(pageEdit_);
  pageCount_ = new QLabel(" " + texts_.pageCount.arg(report_.PageCount()) + " ", bar);
  pageCount_->setObjectName("lblPageCount");
  bar->addWidget(pageCount_);
  // The spin box's 1-based value goes straight into GoTo.
  connect(pageEdit_, &QSpinBox::valueChanged, this, &PreviewWindow::GoTo);
  connect(AddAction(bar, "btnNext", texts_.nextPage, "go-next", QStyle::SP_MediaSeekForward),
          &QAction::triggered, this, [this] { GoTo(CurrentPage() + 1); });
  connect(AddAction(bar, "btnLast", texts_.lastPage, "go-last", QStyle::SP_MediaSkipForward),
          &QAction::triggered, this, [this] { GoTo(report_.PageCount()); });
  bar->addSeparator();
  connect(AddAction(bar, "btnClose", texts_.close, "window-close", QStyle::SP_DialogCloseButton),
          &QAction::triggered, this, &QDialog::accept);
}

// The view counts pages from 0; the toolbar and the keys count from 1.
int PreviewWindow::CurrentPage() const { return view_->Page() + 1; }

void PreviewWindow::GoTo(int page) {
  // PageView clamps, so Previous on page 1 or Next on the last page leaves the page as it is.
  view_->SetPage(page - 1);
  // Blocks valueChanged while the clamped number is written back; without the blocker, the write
  // would call GoTo again.
  const QSignalBlocker block(pageEdit_);
  pageEdit_->setValue(CurrentPage());
  // Each new page is shown from its top.
  scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::ApplyZoom() {
  const int choice = zoom_->currentData().toInt();
  // Fitting the width leaves room for the vertical scroll bar a long page
  // brings, so that no horizontal one appears.
  QSize room = scroll_->viewport()->size();
  // A visible bar is already outside the viewport. A hidden one has its width taken off in
  // advance: a 1000 px viewport with a 17 px bar leaves 983 px for the page width.
  if (!scroll_->verticalScrollBar()->isVisible())
    room.rwidth() -= scroll_->verticalScrollBar()->sizeHint().width();
  // Whole page uses the full viewport, since a page that fits entirely needs no scroll bar.
  if (choice == kFitWidth)
    view_->SetFit(PageView::Fit::Width, room);
  else if (choice == kFitPage)
    view_->SetFit(PageView::Fit::Page, scroll_->viewport()->size());
  else
    view_->SetZoom(choice / 100.0);
}

// The fits follow the visible area, which the layout sizes after the window.
bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  // Every resize applies the current choice again; for a percentage this repeats the same zoom.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) ApplyZoom();
  // The base class still gets the event, so the viewport handles its own resize.
  return QDialog::eventFilter(watched, event);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown: GoTo(CurrentPage() + 1); break;
    case Qt::Key_PageUp: GoTo(CurrentPage() - 1); break;
    case Qt::Key_Home: GoTo(1); break;
    case Qt::Key_End: GoTo(report_.PageCount()); break;
    // Any other key, Escape among them, keeps the dialog's default handling.
    default: QDialog::keyPressEvent(event);
  }
}

// Qt lets no exception through its event loop: a failure while reading the
// rows (the database went away) ends in the error window instead.
void PreviewWindow::Guarded(const QString& what, const std::function<void()>& step) {
  try {
    // Only std::exception is caught. A failure the step reports by its return value shows its own
    // window.
    step();
  } catch (const std::exception& e) {
    // The caller's summary is the message; the exception's text becomes the detail.
    ShowError(this, texts_, what, QString::fromUtf8(e.what()));
  }
}

void PreviewWindow::PrintPages() {
  Guarded(texts_.printError, [this] { PrintOnPrinter(); });
}

void PreviewWindow::PrintOnPrinter() {
  // HighResolution uses the printer's full resolution. PaintPage scales by the device's logical
  // dpi, so the page keeps its real size.
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(PageLayoutOf(report_.Page()));
  printer.setFullPage(true);  // the template places everything from the paper's corner
  printer.setDocName(texts_.previewTitle);
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName("dlgPrint");
  // The print dialog's page range is limited to the report's pages.
  dialog.setMinMax(1, report_.PageCount());
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  if (dialog.exec() != QDialog::Accepted) return;

  // Qt gives 0 for fromPage and toPage when all pages are chosen, which here means page 1 to the
  // last page. toPage is also capped at the page count.
  const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
  const int to = printer.toPage() > 0 ? std::min(printer.toPage(), report_.PageCount())
                                      : report_.PageCount();
  QPainter painter;
  // ok carries every step: a failed begin or newPage stops the loop before another page is
  // painted.
  bool ok = painter.begin(&printer);
  for (int page = from; ok && page <= to; ++page) {
    // The first page needs no newPage, because the printer starts on one.
    if (page > from) ok = printer.newPage();
    if (ok) PaintPage(painter, report_, page - 1, 1.0);
  }
  // end runs whenever begin succeeded, even after a failure, so the job is closed, and a failing
  // end counts as failure too.
  if (painter.isActive()) ok = painter.end() && ok;
  // The printer's name is the detail shown.
  if (!ok) ShowError(this, texts_, texts_.printError, printer.printerName());
}

void PreviewWindow::SavePdf() {
  const QString file =
      AskFileToSave(this, "dlgSavePdf", texts_.savePdfCaption, texts_.pdfFilter, "pdf");
  // An empty name means the operator cancelled.
  if (file.isEmpty()) return;
  // A false return shows the file name as the detail; an exception shows its own text instead.
  // file is captured by reference, which is safe because the lambda runs before this function
  // returns.
  Guarded(texts_.writeError, [&] {
    if (!ExportPdf(report_, file, texts_.previewTitle))
      ShowError(this, texts_, texts_.writeError, file);
  });
}

// The whole XLS flow (options, file choice and progress) lives in RunXlsExport.
void PreviewWindow::ExportXls() { RunXlsExport(this, texts_, exporter_, report_); }

}  // namespace orvo::report
