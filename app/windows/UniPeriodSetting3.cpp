#include "app/windows/UniPeriodSetting3.h"

#include "app/store/UniPeriod.h"
#include "app/ui/LockFrame.h"
#include "app/ui/Translation.h"
#include "app/windows/PeriodControls.h"
#include "ui_UniPeriodSetting3.h"

namespace orvo {

TfrmPeriodSetting3::TfrmPeriodSetting3(QWidget* parent) : TForm(parent), ui(new Ui::TfrmPeriodSetting3) {
  ui->setupUi(this);
  connect(ui->btnSetting, &QPushButton::clicked, this, Handler(this, &TfrmPeriodSetting3::btnSettingClick));
  connect(ui->btnGetPeriod, &QPushButton::clicked, this, Handler(this, &TfrmPeriodSetting3::btnGetPeriodClick));
}

TfrmPeriodSetting3::~TfrmPeriodSetting3() = default;

void TfrmPeriodSetting3::FormShow() { TranslateForm(this); }


// The window keeps its link state to itself: the main window's status bar
// does not hear it.
void TfrmPeriodSetting3::btnSettingClick() {
  const TPeriodPickers pickers(*this);
  if (!pickers.CheckRanges()) return;
  ShowLockOutcome(WriteLockWidePeriods(pickers, TLinkReport::Quiet));
}

// The lock-wide periods into the pickers; nothing is stored. A period the
// lock sends that is no time of day changes no picker and is reported as an
// error.
void TfrmPeriodSetting3::btnGetPeriodClick() {
  TPeriodPickers pickers(*this);
  TLockFrame frame(TLinkReport::Quiet);
  TPeriodSet set{};
  const DeviceStatus status = ReadLockPeriods(set);
  if (status == kStatusConnectionFailed) {
    ShowConnectedFail();
  } else if (status != kStatusSuccess) {
    ShowFail();
  } else {
    pickers.Show(set);
    frame.RestoreCursor();
    ShowSuccess();
  }
}

void TfrmPeriodSetting3::ShowConnectedFail() { orvo::ShowConnectedFail(); }

}  // namespace orvo
