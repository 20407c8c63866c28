#pragma once
// Stands in for the main window on the link-state channel while it lives:
// keeps what each lock operation of a window told, in order. The listener
// that was there before comes back when it goes.

#include <vector>

#include "app/ui/LockFrame.h"

namespace orvo::test {

class LinkStateLog {
 public:
  explicit LinkStateLog(std::vector<bool>& into)
      : previous_(SubscribeLinkState([&into](bool connected) { into.push_back(connected); })) {}
  ~LinkStateLog() { SubscribeLinkState(std::move(previous_)); }
  LinkStateLog(const LinkStateLog&) = delete;
  LinkStateLog& operator=(const LinkStateLog&) = delete;

 private:
  TLinkStateProc previous_;
};

}  // namespace orvo::test
