#include "app/windows/UniPeriodSetting.h"

#include <QApplication>

#include <algorithm>
#include <map>
#include <vector>

#include "app/store/LockGate.h"
#include "app/store/UniData.h"
#include "app/store/UniPeriod.h"
#include "app/ui/LockFrame.h"
#include "app/ui/MessageWindows.h"
#include "app/ui/QueryList.h"
#include "app/ui/Translation.h"
#include "app/windows/PeriodControls.h"
#include "app/windows/ListColumns.h"
#include "ui_UniPeriodSetting.h"

namespace orvo {
namespace {

// The wait cursor while a step runs, restored on every way out.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};


// The user id of a list's current row.
std::uint16_t CurrentUserId(const db::Query& q) {
  return static_cast<std::uint16_t>(q.Field("userid").AsInteger());
}

// The users a batch write did not reach, by reason: each reason once, with
// the ids it stopped.
QString NotWrittenText(const std::map<DeviceStatus, std::vector<std::uint16_t>>& failed) {
  QString text = TranslateText("not written", true) + ":";
  for (const auto& [status, ids] : failed) {
    QStringList numbers;
    for (const std::uint16_t id : ids) numbers << QString::number(id);
    text += "\n" + numbers.join(", ") + ": " + TranslateText(StatusText(status), true);
  }
  return text;
}

}  // namespace

TfrmPeriodSetting::TfrmPeriodSetting(QWidget* parent)
    : TForm(parent),
      ui(new Ui::TfrmPeriodSetting),
      periods_(PeriodUserColumns(70, true), QStringLiteral("DataSource1")),
      selected_(PeriodUserColumns(70, false), QStringLiteral("DataSource2")),
      qryPeriod(&periods_.Query()),
      qrySelected(&selected_.Query()) {
  ui->setupUi(this);
  periods_.ShowIn(*ui->DBGrid1);
  selected_.ShowIn(*ui->dbgPeriod);
  periods_.OnChange([this] { DataSource1DataChange(); });
  selected_.OnChange([this] { DataSource2DataChange(); });

  connect(ui->btnSelect, &QPushButton::clicked, this, Handler(this, &TfrmPeriodSetting::btnSelectClick));
  connect(ui->btnUnSelect, &QPushButton::clicked, this, Handler(this, &TfrmPeriodSetting::btnUnSelectClick));
  connect(ui->btnUnSelectAll, &QPushButton::clicked, this,
          Handler(this, &TfrmPeriodSetting::btnUnSelectAllClick));
  connect(ui->btnSetting, &QPushButton::clicked, this, Handler(this, &TfrmPeriodSetting::btnSettingClick));
}

TfrmPeriodSetting::~TfrmPeriodSetting() = default;

// Every showing starts without marks.
void TfrmPeriodSetting::FormShow() {
  TPeriod().UnselectAll();
  TPeriod().Query("", *qryPeriod);
  TranslateForm(this);
  periods_.FitColumns();
  FitPeriodColumns(*ui->DBGrid1, 3);
  selected_.FitColumns();
  // Both lists show every column: the dialog grows to hold them.
  ui->DBGrid1->setMinimumWidth(ColumnsWidth(*ui->DBGrid1));
  ui->dbgPeriod->setMinimumWidth(ColumnsWidth(*ui->dbgPeriod));
  resize(std::max(width(), sizeHint().width()), height());
  CentreOnOwner(this);
  Written = false;
  DataSource1DataChange();
  DataSource2DataChange();
}


void TfrmPeriodSetting::DataSource1DataChange() { ui->btnSelect->setEnabled(periods_.HasRows()); }

void TfrmPeriodSetting::DataSource2DataChange() {
  const bool marked = selected_.HasRows();
  ui->btnUnSelect->setEnabled(marked);
  ui->btnUnSelectAll->setEnabled(marked);
  ui->btnSetting->setEnabled(marked);
}

void TfrmPeriodSetting::ListSelected() { TPeriod().Query(TPeriod::SelectedCondition(), *qrySelected); }

void TfrmPeriodSetting::btnSelectClick() {
  if (!periods_.HasRows() || qryPeriod->CurrentRow() < 0) return;
  TWaitCursor cursor;
  TPeriod p;
  p.userId = CurrentUserId(*qryPeriod);
  p.Select();
  ListSelected();
}

void TfrmPeriodSetting::btnUnSelectClick() {
  if (!selected_.HasRows() || qrySelected->CurrentRow() < 0) return;
  TPeriod p;
  p.userId = CurrentUserId(*qrySelected);
  p.Unselect();
  ListSelected();
}

void TfrmPeriodSetting::btnUnSelectAllClick() {
  TPeriod().UnselectAll();
  ListSelected();
}

// One link per marked user, in one hold of the folder; a failure does not
// stop the others. Success
// only when every marked user was written.
void TfrmPeriodSetting::btnSettingClick() {
  const TPeriodPickers pickers(*this);
  if (!pickers.CheckRanges()) return;
  if (!selected_.HasRows()) return;

  std::vector<std::uint16_t> ids;
  const int column = qrySelected->FindColumn("userid");
  for (std::int64_t row = 0; row < qrySelected->RowCount(); ++row)
    ids.push_back(static_cast<std::uint16_t>(qrySelected->At(row, column).AsInteger()));

  std::map<DeviceStatus, std::vector<std::uint16_t>> failed;
  int written = 0;
  {
    // The whole batch holds the folder: another program's download between
    // two users' writes could not then reuse the exchange files under it.
    const TLockOperation operation;
    TLockFrame frame;
    TPeriod p;
    pickers.Into(p);
    for (const std::uint16_t id : ids) {
      p.userId = id;
      const DeviceStatus status = p.WriteToLock();
      if (status == kStatusSuccess)
        ++written;
      else
        failed[status].push_back(id);
    }
  }
  if (written > 0) Written = true;

  if (failed.empty()) {
    ShowSuccess();
    close();
  } else if (written == 0 && failed.size() == 1 && failed.count(kStatusConnectionFailed) == 1) {
    ShowConnectedFail();  // the lock could not be reached for anyone
  } else {
    ShowTranslatedTip(NotWrittenText(failed));
  }
}

void TfrmPeriodSetting::ShowConnectedFail() { orvo::ShowConnectedFail(); }

}  // namespace orvo
