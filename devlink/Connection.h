#pragma once
// Opening the link: open the port, reload the wait table, and wake the lock
// up to three times, 300 ms apart. The end frame closes a series of record
// reads.

#include <cstdint>

#include "devlink/Device.h"

namespace orvo::devlink {

// True when any of the 22 reply bytes is non-zero; nothing else is examined.
bool WakeUp(Device& device, std::uint8_t machineId);

// 1 when the lock answered a wake-up, else 0. When the port does not open the
// first wake-up is skipped and the other two are still made, and
// device.portError keeps the line's reason (EIO when it gives none). The
// protocol log follows QXData.ini's [trace] from here on.
std::uint8_t OpenConnection(Device& device, std::uint8_t port, std::int32_t baudRate,
                            std::uint8_t machineId);

// The serial library's close result, unchanged.
std::int32_t CloseConnection(Device& device);

// Sends the end frame; the serial library's read result, unchanged.
std::int32_t EndCommand(Device& device, std::uint8_t machineId);

}  // namespace orvo::devlink
