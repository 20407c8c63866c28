#pragma once
// The frame every event handler runs in. Qt does not let an exception cross
// its event loop, so each handler body runs through RunHandler: a database or
// exchange-file error ends the handler, its final steps run through RAII
// guards on the way out, and the error is then shown by the general error
// window. A lock operation's final steps are one guard, LockSession.

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "app/shell/Messages.h"
#include "app/shell/Translation.h"

namespace orvo {

// Told after each lock operation whether the link to the lock opened
// (OnLinkState), and of a new lock type code (OnLockType).
using TLinkStateProc = std::function<void(bool connected)>;
using TLockTypeProc = std::function<void(std::uint16_t code)>;

// Runs a handler body; an error that escapes it is shown by the general
// error window and goes no further.
template <class Body>
void RunHandler(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& e) {
    ShowGeneralError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowGeneralError(TranslateText("unknown error", true));
  }
}

// A slot that runs obj->method() through RunHandler, for connect().
template <class Obj>
auto Handler(Obj* obj, void (Obj::*method)()) {
  return [obj, method] { RunHandler([obj, method] { (obj->*method)(); }); };
}

// A window's FormShow runs when the window is first shown, not again when Qt
// shows it anew (an MDI child being maximised, a restore from minimised).
class FirstShow {
 public:
  template <class Body>
  void operator()(Body&& body) {
    if (done_) return;
    done_ = true;
    RunHandler(std::forward<Body>(body));
  }

 private:
  bool done_ = false;
};

// Held by a lock operation that lets the interface process events while it
// runs (the record download). Meanwhile the main window starts nothing that
// would close that window or reach the lock: no other child window, no
// restart, no exit.
class TLockBusy {
 public:
  TLockBusy();
  ~TLockBusy();
  TLockBusy(const TLockBusy&) = delete;
  TLockBusy& operator=(const TLockBusy&) = delete;

  static bool Active();
};

// One lock operation: the wait cursor and QX_OpenConnection with the link
// settings on entry; on every way out the link closed (SafeCloseConnection),
// the cursor restored and onLinkState told whether the link opened, before
// any error goes on to be shown.
class LockSession {
 public:
  explicit LockSession(TLinkStateProc onLinkState);
  ~LockSession();
  LockSession(const LockSession&) = delete;
  LockSession& operator=(const LockSession&) = delete;

  // Whether QX_OpenConnection reached the lock.
  bool Connected() const { return connected_; }

 private:
  TLinkStateProc onLinkState_;
  bool connected_ = false;
};

}  // namespace orvo
