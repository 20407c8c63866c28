#pragma once
// The frame of every lock operation a window starts: the wait cursor while
// it runs, and on every way out the cursor restored and the link-state
// channel told whether the link to the lock opened, before any error goes
// on to be shown. The store's operations open and close the link through
// the lock gate, which remembers whether it opened; an operation that never
// asked for the link counts as connected.
//
// The channel has one listener, the main window, which subscribes when it
// starts; no window carries the link state along by hand.

#include <functional>

#include "app/ui/HandlerFrame.h"

namespace orvo {

// The one listener to the link state after each lock operation; an empty
// one stops it. Returns the listener it replaces.
TLinkStateProc SubscribeLinkState(TLinkStateProc listener);

// Whether an operation's link state reaches the channel (the lock-wide
// period window keeps its own to itself).
enum class TLinkReport { Told, Quiet };

class TLockFrame {
 public:
  // beforeTelling runs on every way out, before the channel hears the link
  // state (a window that stores what the link opened with).
  explicit TLockFrame(TLinkReport report = TLinkReport::Told, std::function<void()> beforeTelling = {});
  ~TLockFrame();
  TLockFrame(const TLockFrame&) = delete;
  TLockFrame& operator=(const TLockFrame&) = delete;

  // Whether the last link of this operation opened (true before any).
  bool Connected() const;

  // The normal cursor before the frame ends (an operation that goes on
  // waiting after its outcome is shown).
  void RestoreCursor();

 private:
  TLinkReport report_;
  std::function<void()> beforeTelling_;
  bool cursor_ = true;
};

}  // namespace orvo
