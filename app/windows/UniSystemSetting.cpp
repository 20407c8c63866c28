#include "app/windows/UniSystemSetting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "app/store/DateTimeBridge.h"
#include "app/store/LockClock.h"
#include "app/store/LinkTiming.h"
#include "app/store/LockGate.h"
#include "app/store/Locks.h"
#include "app/store/Settings.h"
#include "app/ui/LockFrame.h"
#include "app/ui/MessageWindows.h"
#include "app/ui/Messages.h"
#include "app/ui/Translation.h"
#include "ui_UniSystemSetting.h"

namespace orvo {
namespace {

constexpr int kLargestMachineId = 255;
// The width of the program's long questions.
constexpr std::uint16_t kQuestionWidth = 350;
constexpr const char* kRemoveQuestion = "remove the lock %1? its records stay in the database";
// The lock list's refusals in the operator's language.
QString LockListErrorText(const TLockListError& error) {
  const QString name = QString::fromStdString(error.Name());
  switch (error.Why()) {
    case TLockListError::Reason::NoName:
      return TranslateText("A lock needs a name.", true);
    case TLockListError::Reason::NameTaken:
      return TranslateText("a lock named %1 exists already", true).arg(name);
    case TLockListError::Reason::NoSuchLock:
      return TranslateText("there is no lock named %1", true).arg(name);
    case TLockListError::Reason::LastLock:
      break;
  }
  return TranslateText("The site's last lock cannot be removed.", true);
}

// Runs a change of the lock list; a change the list refuses is told.
template <class Change>
void ChangeLocks(Change change) {
  try {
    change();
  } catch (const TLockListError& e) {
    ShowTranslatedTip(LockListErrorText(e));
  }
}

// A new lock is reached like the current one, on the next machine id its
// port has free.
TSiteLock NewLock(const QString& name) {
  TSiteLock lock;
  lock.lockName = name.toStdString();
  lock.link = CurrentLink();
  lock.lockType = LockType;
  int highest = 0;
  for (const TSiteLock& l : TLocks().List())
    if (l.link.port == lock.link.port) highest = std::max<int>(highest, l.link.machineId);
  lock.link.machineId = static_cast<std::uint8_t>(std::min(highest + 1, kLargestMachineId));
  return lock;
}

}  // namespace

TfrmLockName::TfrmLockName(const QString& caption, const QString& name, QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("frmLockName"));
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* label = new QLabel(QStringLiteral("lock name"), this);
  label->setObjectName(QStringLiteral("Label1"));
  eLockName_ = new QLineEdit(name, this);
  eLockName_->setObjectName(QStringLiteral("eLockName"));
  eLockName_->setMinimumWidth(180);
  auto* btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  auto* btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  for (QPushButton* b : {btnOK, btnCancel}) b->setMinimumSize(75, 25);

  auto* rowName = new QHBoxLayout;
  rowName->addWidget(label);
  rowName->addWidget(eLockName_, 1);
  auto* rowButtons = new QHBoxLayout;
  rowButtons->setSpacing(13);
  rowButtons->addStretch();
  rowButtons->addWidget(btnOK);
  rowButtons->addWidget(btnCancel);
  rowButtons->addStretch();
  auto* rows = new QVBoxLayout(this);
  rows->setSpacing(10);
  rows->addLayout(rowName);
  rows->addLayout(rowButtons);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLockName::FormShow() {
  TranslateForm(this);
  eLockName_->selectAll();
  setFixedSize(sizeHint());
  CentreOnScreen(this);
}

std::optional<QString> TfrmLockName::Ask(const QString& caption, const QString& name, QWidget* parent) {
  TfrmLockName dialog(caption, name, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.eLockName_->text().trimmed();
}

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
  connect(ui->cbbLock, &QComboBox::activated, this, Handler(this, &TfrmSystemSetting::cbbLockChange));
  connect(ui->btnAddLock, &QPushButton::clicked, this, Handler(this, &TfrmSystemSetting::btnAddLockClick));
  connect(ui->btnRenameLock, &QPushButton::clicked, this, Handler(this, &TfrmSystemSetting::btnRenameLockClick));
  connect(ui->btnRemoveLock, &QPushButton::clicked, this, Handler(this, &TfrmSystemSetting::btnRemoveLockClick));
  // The operator's click only: the box shown as the file stands writes
  // nothing.
  connect(ui->cbPaced, &QCheckBox::clicked, this, Handler(this, &TfrmSystemSetting::cbPacedClick));
}

TfrmSystemSetting::~TfrmSystemSetting() = default;

void TfrmSystemSetting::FormShow() {
  TranslateForm(this);
  // The names and ports are added after the translation: they are shown as
  // they are.
  ShowLocks();
  ui->cbbPort->clear();
  for (int port = 1; port <= 255; ++port) ui->cbbPort->addItem(QStringLiteral("COM%1").arg(port));
  ShowLinkSettings();
  ui->cbPaced->setChecked(ReadPacedReplies());
  const QDateTime now = QDateTime::currentDateTime();
  ui->dtpSysDate->setDate(now.date());
  ui->dtpSysTime->setTime(now.time());
}

void TfrmSystemSetting::ShowLocks() {
  ui->cbbLock->clear();
  for (const TSiteLock& lock : TLocks().List())
    ui->cbbLock->addItem(QString::fromStdString(lock.lockName), lock.lockId);
  ui->cbbLock->setCurrentIndex(ui->cbbLock->findData(CurrentLockId));
}

void TfrmSystemSetting::ShowLinkSettings() {
  ui->cbbPort->setCurrentIndex(static_cast<int>(PortNo) - 1);
  ui->cbbBaud->setCurrentIndex(ui->cbbBaud->findText(QString::number(BaudRate), Qt::MatchExactly));
  ui->eDN->setValue(MachineId);
  // The list's codes carry leading zeros, so a code stored from it is not
  // found again and the list opens without selection.
  ui->cbbVersion->setCurrentIndex(ui->cbbVersion->findText(QString::number(LockType), Qt::MatchExactly));
}

// The main window shows the lock chosen, with its lock type and whether it
// answers.
void TfrmSystemSetting::UseCurrentLock() {
  if (const auto lock = TLocks().Current()) LockType = lock->lockType;
  ShowLocks();
  ShowLinkSettings();
  if (OnLockType) OnLockType(LockType);
  if (OnLockChange) OnLockChange();
  TLockFrame frame;
  TestLink(CurrentLink());
}

void TfrmSystemSetting::cbbLockChange() {
  const auto lock = TLocks().ById(ui->cbbLock->currentData().toInt());
  if (!lock) {
    // Another PC removed it meanwhile.
    ShowLocks();
    return;
  }
  if (lock->lockId == CurrentLockId) return;
  ChooseCurrentLock(*lock);
  UseCurrentLock();
}

// The new lock becomes the current one, so that its link settings are
// those the operator sets next.
void TfrmSystemSetting::btnAddLockClick() {
  const auto name = TfrmLockName::Ask(QStringLiteral("Add Lock"), {}, this);
  if (!name) return;
  ChangeLocks([this, &name] {
    const auto added = TLocks().ById(TLocks().Add(NewLock(*name)));
    ChooseCurrentLock(*added);
    UseCurrentLock();
  });
}

void TfrmSystemSetting::btnRenameLockClick() {
  const QString from = ui->cbbLock->currentText();
  const auto name = TfrmLockName::Ask(QStringLiteral("Rename Lock"), from, this);
  if (!name) return;
  ChangeLocks([this, &from, &name] {
    TLocks().Rename(from.toStdString(), name->toStdString());
    ShowLocks();
    if (OnLockChange) OnLockChange();
  });
}

// The lock's records stay in the database; the site keeps at least one
// lock.
void TfrmSystemSetting::btnRemoveLockClick() {
  const QString name = ui->cbbLock->currentText();
  if (TLocks().List().size() <= 1) {
    // Refused before the question: the answer could change nothing.
    ShowTranslatedTip(LockListErrorText(TLockListError(TLockListError::Reason::LastLock, name.toStdString())));
    return;
  }
  if (!AskTranslatedYesNo(TranslateText(kRemoveQuestion, true).arg(name), kQuestionWidth, TDefaultAnswer::No))
    return;
  ChangeLocks([this, &name] {
    const std::int32_t current = CurrentLockId;
    TLocks().Remove(name.toStdString());
    if (CurrentLockId != current)
      UseCurrentLock();
    else
      ShowLocks();
  });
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

// The next link to the lock reads as chosen.
void TfrmSystemSetting::cbPacedClick() { WritePacedReplies(ui->cbPaced->isChecked()); }

void TfrmSystemSetting::cbbVersionChange() {
  LockType = static_cast<std::uint16_t>(ui->cbbVersion->currentText().toInt());
  SaveCurrentLockSettings();
  if (OnLockType) OnLockType(LockType);
}

void TfrmSystemSetting::ShowConnectedFail() { orvo::ShowConnectedFail(); }

}  // namespace orvo
