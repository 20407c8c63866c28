#include "app/ui/LockFrame.h"

#include <QApplication>

#include "app/store/LockGate.h"

namespace orvo {

TLockFrame::TLockFrame(TLinkStateProc onLinkState) : onLinkState_(std::move(onLinkState)) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LockGate().ForgetLinkState();
}

TLockFrame::~TLockFrame() {
  RestoreCursor();
  if (onLinkState_) {
    const bool connected = Connected();
    RunHandler([this, connected] { onLinkState_(connected); });
  }
}

void TLockFrame::RestoreCursor() {
  if (cursor_) QApplication::restoreOverrideCursor();
  cursor_ = false;
}

bool TLockFrame::Connected() const { return LockGate().LinkState().value_or(true); }

}  // namespace orvo
