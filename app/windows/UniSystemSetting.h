#pragma once
// The System Setting window: the current lock of the site's locks (chosen,
// added, renamed, removed), its link settings (port, baud rate, machine
// id), the lock's clock, and its lock type code.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/ui/TForm.h"

class QLineEdit;

namespace Ui {
class TfrmSystemSetting;
}

namespace orvo {

struct TSiteLock;

// Told when this PC's current lock changed, or its name.
using TLockChangeProc = std::function<void()>;

// Asks for a lock's name: caption "Add Lock" or "Rename Lock", the name
// field eLockName, OK and Cancel. Built like the program's other small
// dialogs and translated when shown.
class TfrmLockName : public TForm<QDialog> {
  Q_OBJECT

 public:
  TfrmLockName(const QString& caption, const QString& name, QWidget* parent = nullptr);

  // The name entered, trimmed (Chinese full-width blanks too); none when
  // the operator cancelled.
  static std::optional<QString> Ask(const QString& caption, const QString& name, QWidget* parent);

 private:
  void FormShow() override;

  QLineEdit* eLockName_ = nullptr;
};

class TfrmSystemSetting : public TForm<QWidget> {
  Q_OBJECT

 public:
  explicit TfrmSystemSetting(QWidget* parent = nullptr);
  ~TfrmSystemSetting() override;

  // Set by the main window: told of a new lock type code.
  TLockTypeProc OnLockType;
  // Set by the main window: told when the current lock changed.
  TLockChangeProc OnLockChange;

 private:
  void FormShow() override;
  void btnSetPortClick();
  void btnReadTimeClick();
  void btnSetTimeClick();
  void btnSetSystemTimeClick();
  void cbbVersionChange();
  void cbPacedClick();
  void cbbLockChange();
  void btnAddLockClick();
  void btnRenameLockClick();
  void btnRemoveLockClick();
  void ShowConnectedFail();

  // The site's locks in cbbLock, the current one chosen.
  void ShowLocks();
  // The program's link settings and lock type code in their controls.
  void ShowLinkSettings();
  // After the current lock changed: its settings here, its lock type and
  // name in the main window.
  void UseCurrentLock();

  std::unique_ptr<Ui::TfrmSystemSetting> ui;
};

}  // namespace orvo
