/*
 * Frames one lock operation between its constructor and destructor. The constructor puts up the
 * wait cursor and has the lock gate forget the last link state, so only this operation's links
 * count. The destructor restores the cursor, reads the link state, runs the beforeTelling step,
 * and then tells the single listener unless the report is Quiet.
 */
#include "app/ui/LockFrame.h"

#include <QApplication>

#include <utility>

#include "app/store/LockGate.h"

namespace orvo {
namespace {

TLinkStateProc& Listener() {
  static TLinkStateProc listener;
  return listener;
}

}  // namespace

TLinkStateProc SubscribeLinkState(TLinkStateProc listener) { return std::exchange(Listener(), std::move(listener)); }

TLockFrame::TLockFrame(TLinkReport report, std::function<void()> beforeTelling)
    : report_(report), beforeTelling_(std::move(beforeTelling)) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LockGate().ForgetLinkState();
}

TLockFrame::~TLockFrame() {
  RestoreCursor();
  // Read before beforeTelling runs, so the state told is the operation's own and not anything that
  // step might do.
  const bool connected = Connected();
  if (beforeTelling_) RunHandler(beforeTelling_);
  if (report_ == TLinkReport::Quiet) return;
  // The listener is copied first, so one that subscribes another while it runs does not destroy
  // itself mid-call.
  if (const TLinkStateProc listener = Listener()) RunHandler([&listener, connected] { listener(connected); });
}

void TLockFrame::RestoreCursor() {
  if (cursor_) QApplication::restoreOverrideCursor();
  cursor_ = false;
}

bool TLockFrame::Connected() const { return LockGate().LinkState().value_or(true); }

}  // namespace orvo
