#pragma once
// The System Setting window: the link settings (port, baud rate, machine
// id), the lock's clock, and the lock type code.

#include <QWidget>

#include <memory>

#include "app/ui/TForm.h"

namespace Ui {
class TfrmSystemSetting;
}

namespace orvo {

class TfrmSystemSetting : public TForm<QWidget> {
  Q_OBJECT

 public:
  explicit TfrmSystemSetting(QWidget* parent = nullptr);
  ~TfrmSystemSetting() override;

  // Set by the main window: told of a new lock type code.
  TLockTypeProc OnLockType;

 private:
  void FormShow() override;
  void btnSetPortClick();
  void btnReadTimeClick();
  void btnSetTimeClick();
  void btnSetSystemTimeClick();
  void cbbVersionChange();
  void ShowConnectedFail();

  std::unique_ptr<Ui::TfrmSystemSetting> ui;
};

}  // namespace orvo
