/*
 * Writes one lock-wide set of periods taken from the pickers. FormShow clears Written on each
 * showing. btnSettingClick checks the pickers' ranges, writes the periods, reports the outcome
 * and, only on success, sets Written and closes.
 */
#include "app/windows/UniPeriodSetting2.h"

#include "app/store/UniPeriod.h"
#include "app/ui/LockFrame.h"
#include "app/ui/Translation.h"
#include "app/ui/MessageWindows.h"
#include "app/windows/PeriodControls.h"
#include "ui_UniPeriodSetting2.h"

namespace orvo {

TfrmPeriodSetting2::TfrmPeriodSetting2(QWidget* parent) : TForm(parent), ui(new Ui::TfrmPeriodSetting2) {
  ui->setupUi(this);
  connect(ui->btnSetting, &QPushButton::clicked, this, Handler(this, &TfrmPeriodSetting2::btnSettingClick));
}

TfrmPeriodSetting2::~TfrmPeriodSetting2() = default;

void TfrmPeriodSetting2::FormShow() {
  // The read button is hidden; this dialog only writes.
  ui->btnGetPeriod->hide();
  TranslateForm(this);
  Written = false;
  adjustSize();
  CentreOnScreen(this);
}


void TfrmPeriodSetting2::btnSettingClick() {
  const TPeriodPickers pickers(*this);
  if (!pickers.CheckRanges()) return;
  const DeviceStatus status = WriteLockWidePeriods(pickers, TLinkReport::Told);
  ShowLockOutcome(status);
  if (status == kStatusSuccess) {
    Written = true;
    close();
  }
}

void TfrmPeriodSetting2::ShowConnectedFail() { orvo::ShowConnectedFail(); }

}  // namespace orvo
