#pragma once
// The lock-wide Period Setting window: reads and writes the periods of the
// lock as a whole (user id 0), for the locks that keep no periods per user.

#include <QWidget>

#include <memory>

#include "app/ui/TForm.h"

namespace Ui {
class TfrmPeriodSetting3;
}

namespace orvo {

class TfrmPeriodSetting3 : public TForm<QWidget> {
  Q_OBJECT

 public:
  explicit TfrmPeriodSetting3(QWidget* parent = nullptr);
  ~TfrmPeriodSetting3() override;

 private:
  void FormShow() override;
  void btnSettingClick();
  void btnGetPeriodClick();
  void ShowConnectedFail();

  std::unique_ptr<Ui::TfrmPeriodSetting3> ui;
};

}  // namespace orvo
