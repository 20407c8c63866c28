#pragma once
// The lock's clock. Date-time values are days since 1899-12-30.

#include <cstdint>

#include "devlink/Device.h"

namespace orvo::devlink {

std::uint8_t SetDateTime(Device& device, std::uint8_t machineId, double value);

// On status 0 `value` receives the lock's clock; otherwise it is left alone.
std::uint8_t ReadDateTime(Device& device, std::uint8_t machineId, double& value);

}  // namespace orvo::devlink
