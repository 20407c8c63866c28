#pragma once
// Everything a command works with: the serial line and the wait table, the
// library's only state.

#include "devlink/Transport.h"
#include "devlink/WaitTable.h"

namespace orvo::devlink {

struct Device {
  explicit Device(Transport& t) : transport(t) {}

  Transport& transport;
  WaitTable waits;
};

}  // namespace orvo::devlink
