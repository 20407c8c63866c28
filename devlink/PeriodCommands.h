#pragma once
// The three daily time periods of a user or of the whole lock. A period set
// is 18 bytes (three periods of start and end hour, minute, second) that
// the library passes through without looking at them.

#include <cstdint>
#include <span>

#include "devlink/Device.h"

namespace orvo::devlink {

inline constexpr std::size_t kPeriodSetSize = 18;

std::uint8_t SetPeriod(Device& device, std::uint8_t machineId, std::uint16_t userId,
                       std::span<const std::uint8_t, kPeriodSetSize> periodSet);

// `userId` is sent, then set from the reply: 0 when the lock refused, the
// reply's user id on status 0 (with the period set copied). With no
// matching reply both are left alone.
std::uint8_t ReadPeriod(Device& device, std::uint8_t machineId, std::uint16_t& userId,
                        std::span<std::uint8_t, kPeriodSetSize> periodSet);

}  // namespace orvo::devlink
