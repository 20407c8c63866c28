#pragma once
// The DeviceStatus of a lock operation and its message text. The values are
// named once, in devlink/QXData.h; the texts are the English keys of the
// language files.

#include <QString>

#include <cstdint>

#include "devlink/QXData.h"

namespace orvo {

using DeviceStatus = std::uint8_t;

// The status's message, untranslated: "Success", "Connected fail", ...,
// "Fail" for every value without a message of its own.
QString StatusText(DeviceStatus status);

}  // namespace orvo
