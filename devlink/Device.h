#pragma once
// Everything a command works with: the serial line and the wait table, the
// library's only state, with the protocol log and why the port last failed
// to open, which only report.

#include <chrono>
#include <cstdint>
#include <optional>

#include "devlink/Trace.h"
#include "devlink/Transport.h"
#include "devlink/WaitTable.h"

namespace orvo::devlink {

struct Device {
  explicit Device(Transport& t) : transport(t) {}

  Transport& transport;
  WaitTable waits;
  Trace trace;
  // Why the port did not open at the last OpenConnection (an errno value),
  // 0 when it opened.
  std::int32_t portError = 0;
  // A paced command that got no complete reply within its wait turns the
  // link to whole waits until it is closed.
  bool fullWaits = false;
  // When the last complete paced reply was in, for the gap before the next
  // frame.
  std::optional<std::chrono::steady_clock::time_point> lastReply;

  bool Paced() const { return waits.Paced() && !fullWaits; }
  // As the link is when it opens or closes: paced again, no gap owed.
  void ResetPacing() {
    fullWaits = false;
    lastReply.reset();
  }
};

}  // namespace orvo::devlink
