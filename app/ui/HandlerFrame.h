#pragma once
// The frame every event handler runs in. Qt does not let an exception cross
// its event loop, so each handler body runs through RunHandler: a database or
// exchange-file error ends the handler, its final steps run through RAII
// guards on the way out, and the error is then shown by the general error
// window.

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "app/store/FolderHold.h"
#include "app/store/Language.h"
#include "app/ui/Messages.h"

namespace orvo {

// Told after each lock operation whether the link to the lock opened
// (the link-state channel, LockFrame.h), and of a new lock type code
// (OnLockType).
using TLinkStateProc = std::function<void(bool connected)>;
using TLockTypeProc = std::function<void(std::uint16_t code)>;

// The notice when another program works with the lock from this folder.
inline constexpr const char* kLockInUseText =
    "another program (OrvoManage or orvo-cli) is working with the lock from this folder. try again when it is done.";

// Runs a handler body; an error that escapes it is shown by the general
// error window and goes no further.
template <class Body>
void RunHandler(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const TLockInUse&) {
    // Another program on this folder works with the lock: nothing was
    // changed, and the operator may simply try again.
    ShowTranslatedTip(TranslateText(kLockInUseText, true));
  } catch (const std::exception& e) {
    ShowGeneralError(e);
  } catch (...) {
    ShowGeneralError(TranslateText("unknown error", true));
  }
}

// A slot that runs obj->method() through RunHandler, for connect().
template <class Obj>
auto Handler(Obj* obj, void (Obj::*method)()) {
  return [obj, method] { RunHandler([obj, method] { (obj->*method)(); }); };
}

// Runs a final step on every way out of a scope. A step that fails shows
// its error at once; the error already under way, if any, follows.
template <class Step>
class Finally {
 public:
  explicit Finally(Step step) : step_(std::move(step)) {}
  ~Finally() { RunHandler(step_); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  Step step_;
};

}  // namespace orvo
