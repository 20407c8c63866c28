#include "app/windows/UniSystemSetting.h"

#include <QCloseEvent>
#include <QShowEvent>

#include <stdexcept>

#include "app/store/DateTimeBridge.h"
#include "app/store/LockClock.h"
#include "app/store/LockGate.h"
#include "app/store/Locks.h"
#include "app/store/Settings.h"
#include "app/ui/LockFrame.h"
#include "app/ui/Translation.h"
#include "ui_UniSystemSetting.h"

namespace orvo {

TfrmSystemSetting::TfrmSystemSetting(QWidget* parent) : TForm(parent), ui(new Ui::TfrmSystemSetting) {
  ui->setupUi(this);
  connect(ui->btnSetPort, &QPushButton::clicked, this, Handler(this, &TfrmSystemSetting::btnSetPortClick));
  connect(ui->btnReadTime, &QPushButton::clicked, this, Handler(this, &TfrmSystemSetting::btnReadTimeClick));
  connect(ui->btnSetTime, &QPushButton::clicked, this, Handler(this, &TfrmSystemSetting::btnSetTimeClick));
  connect(ui->btnSetSystemTime, &QPushButton::clicked, this,
          Handler(this, &TfrmSystemSetting::btnSetSystemTimeClick));
  // Only the operator's choice counts as a change, not the selection made
  // when the window is shown.
  connect(ui->cbbVersion, &QComboBox::activated, this, Handler(this, &TfrmSystemSetting::cbbVersionChange));
}

TfrmSystemSetting::~TfrmSystemSetting() = default;

void TfrmSystemSetting::FormShow() {
  TranslateForm(this);
  ui->cbbPort->clear();
  for (int port = 1; port <= 255; ++port) ui->cbbPort->addItem(QStringLiteral("COM%1").arg(port));
  ui->cbbPort->setCurrentIndex(static_cast<int>(PortNo) - 1);
  ui->cbbBaud->setCurrentIndex(ui->cbbBaud->findText(QString::number(BaudRate), Qt::MatchExactly));
  ui->eDN->setValue(MachineId);
  const QDateTime now = QDateTime::currentDateTime();
  ui->dtpSysDate->setDate(now.date());
  ui->dtpSysTime->setTime(now.time());
  // The list's codes carry leading zeros, so a code stored from it is not
  // found again and the list opens without selection.
  ui->cbbVersion->setCurrentIndex(ui->cbbVersion->findText(QString::number(LockType), Qt::MatchExactly));
}


void TfrmSystemSetting::btnSetPortClick() {
  const std::uint8_t port = static_cast<std::uint8_t>(ui->cbbPort->currentIndex() + 1);
  bool isNumber = false;
  const std::int32_t baud = ui->cbbBaud->currentText().toInt(&isNumber);
  if (!isNumber)
    throw std::invalid_argument(
        TranslateText("choose a baud rate", true).toStdString());
  const std::uint8_t machineId = static_cast<std::uint8_t>(ui->eDN->value());

  PortNo = port;
  BaudRate = baud;
  MachineId = machineId;
  // The settings are stored whether or not the lock answers; the main
  // window then shows what was stored.
  TLockFrame frame(TLinkReport::Told, [] { SaveCurrentLockSettings(); });
  if (TestLink(CurrentLink()))
    ShowConnectedSuccess();
  else
    ShowConnectedFail();
}

void TfrmSystemSetting::btnReadTimeClick() {
  TLockFrame frame;
  QDateTime t;
  const DeviceStatus status = ReadLockClock(t);
  if (status == kStatusConnectionFailed) {
    ShowConnectedFail();
  } else if (status != kStatusSuccess) {
    orvo::ShowFail();
  } else {
    ui->dtpSysDate->setDate(t.date());
    ui->dtpSysTime->setTime(t.time());
    ShowSuccess();
  }
}

void TfrmSystemSetting::btnSetTimeClick() {
  TLockFrame frame;
  const DeviceStatus status = SetLockClock(WallClock(ui->dtpSysDate->date(), ui->dtpSysTime->time()));
  if (status == kStatusConnectionFailed)
    ShowConnectedFail();
  else if (status != kStatusSuccess)
    orvo::ShowFail();
  else
    ShowSuccess();
}

void TfrmSystemSetting::btnSetSystemTimeClick() {
  const QDateTime now = QDateTime::currentDateTime();
  ui->dtpSysDate->setDate(now.date());
  ui->dtpSysTime->setTime(now.time());
  ui->btnSetTime->click();
}

void TfrmSystemSetting::cbbVersionChange() {
  LockType = static_cast<std::uint16_t>(ui->cbbVersion->currentText().toInt());
  SaveCurrentLockSettings();
  if (OnLockType) OnLockType(LockType);
}

void TfrmSystemSetting::ShowConnectedFail() { orvo::ShowConnectedFail(); }

}  // namespace orvo
