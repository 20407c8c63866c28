#pragma once
// The frame of every lock operation a window starts: the wait cursor while
// it runs, and on every way out the cursor restored and the window's
// OnLinkState told whether the link to the lock opened, before any error
// goes on to be shown. The store's operations open and close the link
// through the lock gate, which remembers whether it opened; an operation
// that never asked for the link counts as connected.

#include "app/ui/HandlerFrame.h"

namespace orvo {

class TLockFrame {
 public:
  explicit TLockFrame(TLinkStateProc onLinkState);
  ~TLockFrame();
  TLockFrame(const TLockFrame&) = delete;
  TLockFrame& operator=(const TLockFrame&) = delete;

  // Whether the last link of this operation opened (true before any).
  bool Connected() const;

  // The normal cursor before the frame ends (an operation that goes on
  // waiting after its outcome is shown).
  void RestoreCursor();

 private:
  TLinkStateProc onLinkState_;
  bool cursor_ = true;
};

}  // namespace orvo
