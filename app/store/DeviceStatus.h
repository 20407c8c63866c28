#pragma once
// The DeviceStatus of a lock operation and its message text. The values are
// named once, in devlink/QXData.h; the texts are the English keys of the
// language files.

#include <QString>

#include <cstdint>

#include "devlink/QXData.h"

namespace orvo {

using DeviceStatus = std::uint8_t;

// The statuses by name, as the program's code uses them; the values are
// QXData's.
inline constexpr DeviceStatus kStatusSuccess = QX_STATUS_SUCCESS;
inline constexpr DeviceStatus kStatusFail = QX_STATUS_FAIL;
inline constexpr DeviceStatus kStatusConnectionFailed = QX_STATUS_CONNECTION_FAILED;
inline constexpr DeviceStatus kStatusFingerFull = QX_STATUS_FINGER_FULL;
inline constexpr DeviceStatus kStatusNoUser = QX_STATUS_NO_USER;
inline constexpr DeviceStatus kStatusFingerOccupied = QX_STATUS_FINGER_OCCUPIED;
inline constexpr DeviceStatus kStatusUserOccupied = QX_STATUS_USER_OCCUPIED;
inline constexpr DeviceStatus kStatusTimeout = QX_STATUS_TIMEOUT;
inline constexpr DeviceStatus kStatusInvalidPeriod = QX_STATUS_INVALID_PERIOD;
inline constexpr DeviceStatus kStatusIdNotUsed = QX_STATUS_ID_NOT_USED;
inline constexpr DeviceStatus kStatusNoRecord = QX_STATUS_NO_RECORD;

// The status's message, untranslated: "Success", "Connected fail", ...,
// "Fail" for every value without a message of its own.
QString StatusText(DeviceStatus status);

}  // namespace orvo
