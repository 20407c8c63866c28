#include "app/windows/UniPeriodQuery.h"

#include <QDateTime>

#include "app/store/LockTypes.h"
#include "app/store/Settings.h"
#include "app/store/UniData.h"
#include "app/ui/LockFrame.h"
#include "app/ui/LockRunner.h"
#include "app/ui/QueryList.h"
#include "app/ui/Translation.h"
#include "app/windows/PeriodControls.h"
#include "app/windows/UniPeriodSetting.h"
#include "app/windows/UniPeriodSetting2.h"
#include "app/windows/ListColumns.h"
#include "ui_UniPeriodQuery.h"

namespace orvo {
namespace {

// The grid follows a download at most this often.
constexpr qint64 kListRefreshMs = 250;

// Runs a period setting dialog; whether it wrote to the lock.
template <class Dialog>
bool Wrote(QWidget* parent) {
  Dialog dialog(parent);
  dialog.exec();
  return dialog.Written;
}

}  // namespace

TfrmPeriodQuery::TfrmPeriodQuery(QWidget* parent)
    : TForm(parent),
      ui(new Ui::TfrmPeriodQuery),
      list_(PeriodUserColumns(80, true), QStringLiteral("DataSource1")),
      qryPeriod(&list_.Query()) {
  ui->setupUi(this);
  // A long range shows its progress and can be stopped.
  run_ = std::make_unique<TLockRunner>(*this, TRunParts{ui->btnStop, ui->lblProgress, ui->pbQuery});
  run_->OnActiveChanged([this](bool) { DataSource1DataChange(); });
  list_.ShowIn(*ui->dbgPeriod);
  list_.OnChange([this] { DataSource1DataChange(); });

  connect(ui->btnQuery, &QPushButton::clicked, this, Handler(this, &TfrmPeriodQuery::btnQueryClick));
  connect(ui->btnAll, &QPushButton::clicked, this, Handler(this, &TfrmPeriodQuery::btnAllClick));
  connect(ui->btnSetting, &QPushButton::clicked, this, Handler(this, &TfrmPeriodQuery::btnSettingClick));
}

TfrmPeriodQuery::~TfrmPeriodQuery() = default;

void TfrmPeriodQuery::FormShow() {
  TranslateForm(this);
  list_.FitColumns();
  FitPeriodColumns(*ui->dbgPeriod, 3);
  if (LockType == kLockType3486) {
    ui->eMinNo->setValue(41);
    ui->eMaxNo->setValue(60);
  }
}


void TfrmPeriodQuery::DataSource1DataChange() {
  ui->btnSetting->setEnabled(!run_->Active() && list_.HasRows());
}

void TfrmPeriodQuery::btnQueryClick() {
  const int first = ui->eMinNo->value();
  const int last = ui->eMaxNo->value();
  if (first > last) {
    ShowRangeError();
    ui->eMinNo->setFocus();
    return;
  }

  run_->Run([this, first, last](TLockFrame&) -> TOutcomeNotice {
    listedFound_ = 0;
    listShownAt_ = -1;
    ShowProgress({static_cast<std::uint16_t>(first), 0, last - first + 1, 0});
    const DeviceStatus status =
        TPeriod().DownloadRange(*qryPeriod, static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last),
                                [this](const TPeriodDownloadProgress& p) { return ShowProgress(p); });
    if (run_->StopAsked()) run_->ShowLine(TranslateText("stopped", true) + "; " + ui->lblProgress->text());
    return [status] { ShowStatusMessage(status); };
  });
}

// Shows how far the download is and lets the interface paint and take the
// Stop button; the grid follows when rows came, as often as it is worth
// seeing. Whether the download goes on.
bool TfrmPeriodQuery::ShowProgress(const TPeriodDownloadProgress& progress) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (progress.found > listedFound_ && (listShownAt_ < 0 || now - listShownAt_ >= kListRefreshMs)) {
    TPeriod().Query("", *qryPeriod);
    qryPeriod->Last();
    listedFound_ = progress.found;
    listShownAt_ = now;
  }
  return run_->Step(TranslateText("ids read", true) + ": " + QString::number(progress.done) + " / " +
                        QString::number(progress.total) + "; " + TranslateText("found", true) + ": " +
                        QString::number(progress.found),
                    progress.done, progress.total);
}

void TfrmPeriodQuery::btnAllClick() {
  if (Wrote<TfrmPeriodSetting2>(this)) AskToRefresh();
}

void TfrmPeriodQuery::btnSettingClick() {
  if (Wrote<TfrmPeriodSetting>(this)) AskToRefresh();
}

// The list shows what the lock held before the write.
void TfrmPeriodQuery::AskToRefresh() {
  ShowTip("refresh the Periods");
  ui->btnQuery->setFocus();
}

}  // namespace orvo
