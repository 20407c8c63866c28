#pragma once
// Everything a command works with: the serial line and the wait table, the
// library's only state, with the protocol log and why the port last failed
// to open, which only report.

#include <cstdint>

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
};

}  // namespace orvo::devlink
