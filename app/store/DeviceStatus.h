#pragma once
// The DeviceStatus of a lock operation and its message text. The values are
// the lock's status bytes as the device library returns them (the lock gate
// checks at compile time that they are QXData's); the texts are the English
// keys of the language files. Nothing above the store sees the device
// library itself.

#include <QString>

#include <cstdint>

namespace orvo {

using DeviceStatus = std::uint8_t;

// The statuses by name, as the program's code uses them.
inline constexpr DeviceStatus kStatusSuccess = 0;
inline constexpr DeviceStatus kStatusFail = 1;  // the lock's plain refusal
inline constexpr DeviceStatus kStatusConnectionFailed = 2;
inline constexpr DeviceStatus kStatusFingerFull = 4;
inline constexpr DeviceStatus kStatusNoUser = 5;
inline constexpr DeviceStatus kStatusFingerOccupied = 6;
inline constexpr DeviceStatus kStatusUserOccupied = 7;
inline constexpr DeviceStatus kStatusTimeout = 8;
inline constexpr DeviceStatus kStatusInvalidPeriod = 9;
inline constexpr DeviceStatus kStatusIdNotUsed = 10;
inline constexpr DeviceStatus kStatusNoRecord = 11;

// The status's message, untranslated: "Success", "Connected fail", ...,
// "Fail" for every value without a message of its own.
QString StatusText(DeviceStatus status);

}  // namespace orvo
