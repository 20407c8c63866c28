/*
 * LockSession opens the link when made and, when destroyed, closes it, restores the cursor and
 * reports the link state; TLockBusy counts its live holders in one shared counter.
 */
#include "app/shell/HandlerFrame.h"

#include <QApplication>

#include "app/store/UniData.h"
#include "devlink/QXData.h"

namespace orvo {

LockSession::LockSession(TLinkStateProc onLinkState) : onLinkState_(std::move(onLinkState)) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  connected_ = QX_OpenConnection(PortNo, BaudRate, MachineId) != 0;
}

LockSession::~LockSession() {
  SafeCloseConnection();
  QApplication::restoreOverrideCursor();
  // RunHandler keeps an error thrown by the callback from escaping the destructor.
  if (onLinkState_) RunHandler([this] { onLinkState_(connected_); });
}

namespace {
int lockBusyCount = 0;
}  // namespace

TLockBusy::TLockBusy() { ++lockBusyCount; }
TLockBusy::~TLockBusy() { --lockBusyCount; }
bool TLockBusy::Active() { return lockBusyCount > 0; }

}  // namespace orvo
