#include "app/windows/UniLockReport.h"

#include <QDateTime>

#include "app/store/Locks.h"
#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "app/ui/QueryList.h"
#include "app/ui/ReportCondition.h"
#include "app/ui/Translation.h"
#include "app/windows/ListColumns.h"
#include "app/windows/LockReportChart.h"
#include "ui_UniLockReport.h"

namespace orvo {
namespace {

constexpr const char* kTemplate = "lockrecord.fr3";
// The question is wider than the question window's default.
constexpr std::uint16_t kQuestionWidth = 350;
constexpr const char* kKeptNotice = "records not listed before were kept, the list shows them now";
constexpr const char* kChangedNotice = "the records changed since they were listed, nothing was deleted";
constexpr const char* kAllLocks = "all locks";

}  // namespace

TfrmLockReport::TfrmLockReport(QWidget* parent)
    : TForm(parent),
      ui(new Ui::TfrmLockReport),
      list_(RecordColumns(false), QStringLiteral("dsRecord")) {
  ui->setupUi(this);
  list_.ShowIn(*ui->DBGrid1);
  list_.OnChange([this] { dsRecordDataChange(); });
  // The chart shows exactly the rows listed: counted again whenever the
  // list opens, closes or grows (a moved row changes nothing to count).
  ui->chtRecords->Follow(list_.Query());
  list_.Query().AddChangeWatcher([this](db::Query::Change change) {
    if (change != db::Query::Change::RowMoved && change != db::Query::Change::Closing) ui->chtRecords->ListChanged();
  });

  connect(ui->btnQuery, &QPushButton::clicked, this, Handler(this, &TfrmLockReport::btnQueryClick));
  connect(ui->btnClear, &QPushButton::clicked, this, Handler(this, &TfrmLockReport::btnClearClick));
  connect(ui->btnPrint, &QPushButton::clicked, this, Handler(this, &TfrmLockReport::btnPrintClick));
  connect(ui->btnExport, &QPushButton::clicked, this, Handler(this, &TfrmLockReport::btnExportClick));
  connect(ui->btnChart, &QPushButton::clicked, this, Handler(this, &TfrmLockReport::btnChartClick));
}

TfrmLockReport::~TfrmLockReport() = default;

void TfrmLockReport::FormShow() {
  TranslateForm(this);
  list_.FitColumns();
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime monthAgo = now.addMonths(-1);
  ui->dtpStartDate->setDate(monthAgo.date());
  ui->dtpStartTime->setTime(monthAgo.time());
  ui->dtpEndDate->setDate(now.date());
  ui->dtpEndTime->setTime(now.time());
  ShowLockFilter();
}

// "All locks" first and chosen; then each lock of the site, added after the
// translation so that names are shown as they are. With one lock there is
// nothing to choose, and the window is as it was before locks had names.
void TfrmLockReport::ShowLockFilter() {
  ui->cbbLockFilter->clear();
  ui->cbbLockFilter->addItem(TranslateText(kAllLocks, true), 0);
  const std::vector<TSiteLock> locks = TLocks().List();
  for (const TSiteLock& lock : locks) ui->cbbLockFilter->addItem(QString::fromStdString(lock.lockName), lock.lockId);
  ui->cbbLockFilter->setCurrentIndex(0);
  const bool several = locks.size() > 1;
  ui->cbbLockFilter->setVisible(several);
  ui->Label2->setVisible(several);
}


void TfrmLockReport::dsRecordDataChange() {
  const bool hasRows = list_.HasRows();
  for (QPushButton* b : {ui->btnPrint, ui->btnExport, ui->btnClear}) b->setEnabled(hasRows);
}

void TfrmLockReport::btnQueryClick() {
  // Each date takes the time of day of its time picker; both ends count.
  // The times are the lock's wall-clock times, as the records hold them.
  const QDateTime start(ui->dtpStartDate->date(), ui->dtpStartTime->time(), Qt::UTC);
  const QDateTime end(ui->dtpEndDate->date(), ui->dtpEndTime->time(), Qt::UTC);
  std::string condition = " ORVO_BACKUPRECORD.opTime>=" + SQLDateTime(start) +
                          " and ORVO_BACKUPRECORD.opTime<=" + SQLDateTime(end);
  const QString id = ui->eUserid->text();
  if (!id.isEmpty()) {
    // The edit holds digits only; a number too long for any integer finds
    // nothing and is said to be out of range.
    bool ok = false;
    const qlonglong n = id.toLongLong(&ok);
    if (!ok) {
      ShowRangeError();
      ui->eUserid->setFocus();
      return;
    }
    condition += " and ORVO_BACKUPRECORD.userId=" + std::to_string(n);
  }
  const int lockId = ui->cbbLockFilter->currentData().toInt();
  if (lockId != 0) condition += " and " + TRecord::BackupOfLock(lockId);
  condition_ = condition;
  name_ = ui->eUserName->text();
  conditionText_ = TReportCondition()
                       .Range(start, end)
                       .Field("user id", id)
                       .Field("name", name_)
                       .Field("lock", lockId != 0 ? ui->cbbLockFilter->currentText() : QString())
                       .Text();
  OpenList();
}

void TfrmLockReport::OpenList() {
  TRecord r;
  // Taken before the list opens: what Clear DB deletes is never more than
  // the list shows.
  listed_ = r.ListedBackupRows(condition_, name_);
  std::string condition = condition_;
  if (!name_.isEmpty()) condition += " and " + NameContains("ORVO_USERINFO.realname", name_);
  r.OpenBackupList(condition, list_.Query());
}

void TfrmLockReport::btnClearClick() {
  if (!list_.HasRows()) return;
  // Yes deletes for good: Enter answers No.
  if (!AskYesNo("delete the listed records from the database?", kQuestionWidth, TDefaultAnswer::No)) return;
  // The list lets go of the table while its rows are deleted, and shows
  // afterwards what is left, also when the database refused.
  const std::int64_t listed = list_.Query().RowCount();
  list_.Query().Close();
  std::int64_t deleted = -1;
  {
    Finally showLeft([this] { OpenList(); });
    deleted = TRecord().DeleteBackupList(listed_, listed);
  }
  if (deleted == TRecord::kMoreThanListed) {
    // A record came in under the list's rows after it was shown (a server
    // stored it late): nothing was deleted.
    ShowTip(kChangedNotice);
  } else if (deleted < 0) {
    ShowFail();
  } else if (list_.HasRows()) {
    // Records stored (or users renamed into the search) since the list was
    // shown: they were not deleted, and the list shows them now.
    ShowTip(kKeptNotice);
  }
}

// The chart in place of the list while the button is down. Print and
// Export stay the list's, through the report templates.
void TfrmLockReport::btnChartClick() {
  ui->pgcView->setCurrentWidget(ui->btnChart->isChecked() ? ui->tsChart : ui->tsList);
}

void TfrmLockReport::btnPrintClick() { list_.Print(kTemplate, conditionText_); }

void TfrmLockReport::btnExportClick() { list_.Export(kTemplate, conditionText_); }

}  // namespace orvo
