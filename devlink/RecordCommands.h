#pragma once
// The lock's numbered log of unlock events: read a block of up to 25
// records into the exchange file x5.xml, and delete records.

#include <cstdint>

#include "devlink/Device.h"

namespace orvo::devlink {

// On status 0, x5.xml holds the records from `firstRecordNo` on (100 values,
// four per record, empty after the last); on any other status the file is
// not touched. A failed write of x5.xml raises ExchangeFileError.
std::uint8_t ReadRecord(Device& device, std::uint8_t machineId, std::int32_t firstRecordNo);

// `returnedNumber` receives reply bytes 3 and 4 whatever the status (0 when
// they did not arrive).
std::uint8_t DeleteRecord(Device& device, std::uint8_t machineId, std::int32_t recordNo,
                          std::uint16_t& returnedNumber);

}  // namespace orvo::devlink
