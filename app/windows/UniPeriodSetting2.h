#pragma once
// The lock-wide Period Setting dialog of the Period Query window: writes one
// set of three periods for the lock as a whole (user id 0).

#include <QDialog>

#include <memory>

#include "app/ui/TForm.h"

namespace Ui {
class TfrmPeriodSetting2;
}

namespace orvo {

class TfrmPeriodSetting2 : public TForm<QDialog> {
  Q_OBJECT

 public:
  // Centred on the screen.
  explicit TfrmPeriodSetting2(QWidget* parent = nullptr);
  ~TfrmPeriodSetting2() override;

  // Whether this showing wrote the periods.
  bool Written = false;

 private:
  void FormShow() override;
  void btnSettingClick();
  void ShowConnectedFail();

  std::unique_ptr<Ui::TfrmPeriodSetting2> ui;
};

}  // namespace orvo
