#pragma once
// The lock's users and their registrations: read a block of up to 50 users
// into the exchange file x12.xml, delete or clear registrations, read a
// registered password or fingerprint, and enrol a fingerprint.

#include <cstdint>
#include <span>

#include "devlink/Device.h"

namespace orvo::devlink {

inline constexpr std::size_t kPasswordDigitsSize = 10;  // room for any 32-bit number
inline constexpr std::size_t kFingerDataSize = 338;

// On status 0, x12.xml holds the users the lock sent, packed to the front
// (150 values, three per user, empty after the last); on any other status
// the file is not touched. A failed write raises ExchangeFileError.
std::uint8_t ReadUserInfo(Device& device, std::uint8_t machineId, std::uint16_t firstUserNo);

std::uint8_t DeleteReg(Device& device, std::uint8_t machineId, std::uint16_t userId,
                       std::uint8_t userType);
std::uint8_t ClearReg(Device& device, std::uint8_t machineId);

// On status 0: the password number in decimal, one character per byte from
// the first on, no terminator (the bytes after the digits keep their
// content), and reply byte 18 in `extra`. Otherwise nothing is written.
std::uint8_t ReadRegPassword(Device& device, std::uint8_t machineId, std::uint16_t userId,
                             std::span<std::uint8_t, kPasswordDigitsSize> digits,
                             std::uint8_t& extra);

// On status 0 the fingerprint data; otherwise nothing is written.
std::uint8_t ReadRegFinger(Device& device, std::uint8_t machineId, std::uint16_t userId,
                           std::span<std::uint8_t, kFingerDataSize> fingerData);

// Three frames in a row whatever the first two replies say; the status of
// the third.
std::uint8_t RegFinger(Device& device, std::uint8_t machineId, std::uint16_t userId,
                       std::uint8_t enrolCode);

}  // namespace orvo::devlink
