#include "app/windows/UniLockRecord.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "app/store/QueryTableModel.h"
#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "common/ProgramDir.h"
#include "devlink/QXData.h"
#include "reportlib/UniReport.h"
#include "ui_UniLockRecord.h"

namespace orvo {
namespace {

constexpr int kPanelWidths[3] = {200, 200, 100};
constexpr std::int32_t kAllRecordsUpper = 500000;
constexpr std::uint8_t kStatusSuccess = 0;
constexpr std::uint8_t kStatusConnectionFailed = 2;
constexpr std::uint8_t kStatusTimeout = 8;
constexpr std::uint8_t kStatusNoRecord = 11;
// After the lock's records are erased, the lock is given this long before
// anything else may reach it.
constexpr int kWaitAfterClearMs = 5000;
// The grid follows a download at most this often.
constexpr qint64 kListRefreshMs = 100;

// Runs a final step on every way out of a scope. A step that fails shows
// its error at once; the error already under way, if any, follows.
template <class Step>
class Finally {
 public:
  explicit Finally(Step step) : step_(std::move(step)) {}
  ~Finally() { RunHandler(step_); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  Step step_;
};

// Waits on the interface thread while the windows keep painting; the
// operator's input waits until the time is over.
void WaitPainted(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { Restore(); }
  void Restore() {
    if (active_) QApplication::restoreOverrideCursor();
    active_ = false;
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool active_ = true;
};

}  // namespace

// One download: the range, and how far it got.
struct TfrmLockRecord::TDownload {
  std::int32_t first = 0;  // the start number of the next request
  std::int32_t upper = 0;
  int blocks = 0;  // blocks that stored records
  TRecord record;
};

// Holds the window busy for one lock operation; a close asked for meanwhile
// comes once the operation is over.
class TfrmLockRecord::TBusy {
 public:
  explicit TBusy(TfrmLockRecord& w) : w_(w) { w_.SetBusy(true); }
  ~TBusy() {
    w_.SetBusy(false);
    if (w_.closeHeldBack_) {
      QWidget* window = qobject_cast<QMdiSubWindow*>(w_.parentWidget());
      if (!window) window = &w_;
      QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
  }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  TfrmLockRecord& w_;
  TLockBusy lockBusy_;
};

TfrmLockRecord::TfrmLockRecord(QWidget* parent) : QWidget(parent), ui(new Ui::TfrmLockRecord) {
  ui->setupUi(this);

  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(ui->StatusBar1);
    panels_[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    panels_[i]->setFrameShape(QFrame::StyledPanel);
    ui->StatusBar1->addWidget(panels_[i], i == 2 ? 1 : 0);
  }
  // The progress panel takes the rest of the bar: its longest text, the
  // backup's, is wider than the panel's design width in every language.
  panels_[0]->setFixedWidth(kPanelWidths[0]);
  panels_[1]->setFixedWidth(kPanelWidths[1]);
  panels_[2]->setMinimumWidth(kPanelWidths[2]);

  db::Query& qryRecord = Data().qryRecord;
  dsRecord = new QueryTableModel(qryRecord, this);
  dsRecord->setObjectName(QStringLiteral("dsRecord"));
  dsRecord->SetBindings({{"recordNo", "record no", 60},
                         {"userid", "user id", 50},
                         {"realName", "name", 80},
                         {"userSex", "sex", 50},
                         {"opTime", "optime", 150},
                         {"openType", "open type", 60}});
  ui->DBGrid1->setModel(dsRecord);
  ui->DBGrid1->verticalHeader()->hide();
  ui->DBGrid1->verticalHeader()->setDefaultSectionSize(ui->DBGrid1->fontMetrics().height() + 6);
  ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
  // The grid follows the list's current row, as the download moves it to
  // the last record.
  connect(dsRecord, &QueryTableModel::currentRowMoved, this, [this](int row) {
    if (row < 0) return;
    const QModelIndex at = dsRecord->index(row, 0);
    ui->DBGrid1->setCurrentIndex(at);
    ui->DBGrid1->scrollTo(at);
  });
  watcher_ = qryRecord.AddWatcher([this] { RunHandler([this] { dsRecordDataChange(); }); });

  connect(ui->btnDownload, &QPushButton::clicked, this, Handler(this, &TfrmLockRecord::btnDownloadClick));
  connect(ui->btnClearRecord, &QPushButton::clicked, this,
          Handler(this, &TfrmLockRecord::btnClearRecordClick));
  connect(ui->btnPrint, &QPushButton::clicked, this, Handler(this, &TfrmLockRecord::btnPrintClick));
  connect(ui->btnExport, &QPushButton::clicked, this, Handler(this, &TfrmLockRecord::btnExportClick));
  connect(ui->rbSomePart, &QRadioButton::clicked, this, Handler(this, &TfrmLockRecord::rbSomePartClick));
  connect(ui->rbAll, &QRadioButton::clicked, this, Handler(this, &TfrmLockRecord::rbAllClick));
}

TfrmLockRecord::~TfrmLockRecord() { Data().qryRecord.RemoveWatcher(watcher_); }

QString TfrmLockRecord::PanelText(int panel) const { return panels_[panel]->text(); }

void TfrmLockRecord::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) firstShow_([this] { FormShow(); });
}

void TfrmLockRecord::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // Closing would free the window under the running operation.
    closeHeldBack_ = true;
    event->ignore();
    return;
  }
  RunHandler([this] { FormClose(); });
  QWidget::closeEvent(event);
}

void TfrmLockRecord::FormShow() {
  TranslateForm(this);
  FitColumns();
  db::Query& qryRecord = Data().qryRecord;
  if (qryRecord.IsOpen() && !qryRecord.SqlLines().empty())
    Data().OpenQuery(qryRecord.FirstLine(), qryRecord);
  SetPanel(1, TranslateText("Last record") + ": " +
                  QString::fromStdString(ConfigFile->ReadLastRecord(MachineId)));
  dsRecordDataChange();
}

// The grid's design widths are pixels at the small font the window was
// drawn with, about 5 pixels a character; they grow with the font shown,
// and no column is narrower than its title.
void TfrmLockRecord::FitColumns() {
  const QFontMetrics text = ui->DBGrid1->fontMetrics();
  const QFontMetrics title = ui->DBGrid1->horizontalHeader()->fontMetrics();
  const double scale = std::max(1.0, text.averageCharWidth() / 5.0);
  constexpr int kTitleMargin = 16;
  for (int c = 0; c < dsRecord->columnCount(); ++c) {
    const auto& binding = dsRecord->Bindings()[static_cast<std::size_t>(c)];
    const int width = std::max(static_cast<int>(binding.width * scale),
                               title.horizontalAdvance(binding.title) + kTitleMargin);
    ui->DBGrid1->setColumnWidth(c, width);
  }
}

void TfrmLockRecord::FormClose() {}  // the window frees itself (WA_DeleteOnClose)

void TfrmLockRecord::rbSomePartClick() {
  const bool somePart = ui->rbSomePart->isChecked();
  ui->eMinRecord->setEnabled(somePart);
  ui->eMaxNo->setEnabled(somePart);
}

void TfrmLockRecord::rbAllClick() { rbSomePartClick(); }

void TfrmLockRecord::dsRecordDataChange() {
  const db::Query& qryRecord = Data().qryRecord;
  const bool hasRows = qryRecord.IsOpen() && qryRecord.RowCount() > 0;
  ui->btnPrint->setEnabled(hasRows && !busy_);
  ui->btnExport->setEnabled(hasRows && !busy_);
  SetPanel(0, TranslateText("records") + ": " +
                  (qryRecord.IsOpen() ? QString::number(qryRecord.RowCount()) : QStringLiteral("0")));
}

void TfrmLockRecord::btnDownloadClick() {
  TDownload d;
  if (ui->rbSomePart->isChecked()) {
    d.first = ui->eMinRecord->value();
    d.upper = ui->eMaxNo->value();
    if (d.upper < d.first) {
      ShowRangeError();
      ui->eMinRecord->setFocus();
      return;
    }
  } else {
    d.first = 0;
    d.upper = kAllRecordsUpper;
  }

  SetPanel(2, TranslateText("downloading"));
  TBusy busy(*this);
  Repaint();

  // The working table is emptied before the lock is even contacted.
  d.record.DeleteAllRecords();
  LockSession session(OnLinkState);  // on the way out: link closed, cursor, OnLinkState
  Finally finalSteps([this, &d] {
    d.record.OpenRecordList(Data().qryRecord, 0);
    SetPanel(2, TranslateText("complated"));
  });

  if (!session.Connected()) {
    ShowConnectedFail();
    return;
  }
  std::uint8_t status = kStatusSuccess;
  try {
    status = DownloadBlocks(d);
  } catch (const TRecordNotStored&) {
    // The lock delivered a record the database did not keep: the download
    // is not complete, so it is no success and makes no backup.
    QX_EndCommand(MachineId);
    orvo::ShowFail();
    return;
  }
  QX_EndCommand(MachineId);
  ConfigFile->WriteLastRecord(MachineId, d.first);
  SetPanel(1, TranslateText("Last record") + ": " + QString::number(d.first));
  ShowDownloadOutcome(status, d);
}

// Reads block after block until the lock answers a status other than 0, the
// upper record number is met, or a block brings no new record. Returns the
// last block's status.
std::uint8_t TfrmLockRecord::DownloadBlocks(TDownload& d) {
  QElapsedTimer sinceShown;
  for (;;) {
    std::int32_t next = d.first;
    int stored = 0;
    const std::uint8_t status = d.record.ReadRecordBlock(d.first, d.upper, next, stored);
    const bool advanced = next > d.first;
    if (stored > 0) {
      ++d.blocks;
      d.first = next;
    }
    // A lock that answers success without a new record would be asked
    // again and again.
    const bool last = status != kStatusSuccess || stored == 0 || !advanced;
    // Reopening the list and painting the grid take milliseconds: a lock
    // that answers faster than the eye can follow gets the grid refreshed
    // only as often as it is worth seeing.
    if (last || !sinceShown.isValid() || sinceShown.hasExpired(kListRefreshMs)) {
      d.record.OpenRecordList(Data().qryRecord, 0);
      Data().qryRecord.Last();
      sinceShown.start();
    }
    Repaint();
    if (last) return status;
  }
}

// A download that stored records is a success, whatever status ended it,
// except when the lock fell silent: the operator must not take that for a
// complete read (and clear the lock). What was stored is backed up in both
// cases.
void TfrmLockRecord::ShowDownloadOutcome(std::uint8_t status, const TDownload& d) {
  const bool stored = d.blocks > 0;
  if (stored && status != kStatusTimeout) status = kStatusSuccess;
  if (!stored && status == kStatusSuccess) status = kStatusNoRecord;

  if (status == kStatusSuccess)
    ShowSuccess();
  else
    ShowStatusMessage(status);
  if (stored) Backup();
}

void TfrmLockRecord::Backup() {
  SetPanel(2, TranslateText("download complated,backuping data"));
  Repaint();
  BackupAllRecords();
}

void TfrmLockRecord::btnClearRecordClick() {
  TBusy busy(*this);
  bool connected = true;
  Finally tell([this, &connected] {
    if (OnLinkState) OnLinkState(connected);
  });
  WaitCursor cursor;

  TRecord r;
  const std::uint8_t status = r.ClearLockRecords();
  cursor.Restore();
  if (status == kStatusSuccess) {
    r.DeleteAllRecords();
    r.OpenRecordList(Data().qryRecord, 0);
    ShowSuccess();
    WaitPainted(kWaitAfterClearMs);
  } else if (status == kStatusConnectionFailed) {
    ShowConnectedFail();
    connected = false;
  } else {
    ShowStatusMessage(status);
  }
}

void TfrmLockRecord::btnPrintClick() { RunReport(&TReportCalls::show); }

void TfrmLockRecord::btnExportClick() { RunReport(&TReportCalls::exportXls); }

void TfrmLockRecord::RunReport(TReportCall TReportCalls::*call) {
  const db::Query& qryRecord = Data().qryRecord;
  if (!qryRecord.IsOpen()) return;
  const std::string sql = qryRecord.FirstLine();
  const std::string templatePath = TemplatePathFor(LanguageChoice).toStdString();
  (ReportCallsFor(LanguageChoice).*call)(sql.c_str(), templatePath.c_str());
}

TfrmLockRecord::TReportCalls TfrmLockRecord::ReportCallsFor(std::uint8_t languageChoice) {
  if (languageChoice == 0) return {&ShowReport_CHS, &ExportXLS_CHS};
  return {&ShowReport_Eng, &ExportXLS_Eng};
}

QString TfrmLockRecord::TemplatePathFor(std::uint8_t languageChoice) {
  const char* folder = languageChoice == 0 ? "chs" : "eng";
  return QString::fromStdString((ProgramDir() / folder / "lockrecord.fr3").string());
}

void TfrmLockRecord::SetBusy(bool busy) {
  busy_ = busy;
  ui->btnDownload->setEnabled(!busy);
  ui->btnClearRecord->setEnabled(!busy);
  dsRecordDataChange();
}

void TfrmLockRecord::SetPanel(int panel, const QString& text) { panels_[panel]->setText(text); }

// Lets the interface process what is pending, so that the grid and the
// status bar show the progress.
void TfrmLockRecord::Repaint() { QApplication::processEvents(); }

void TfrmLockRecord::ShowConnectedFail() { orvo::ShowConnectedFail(); }

}  // namespace orvo
