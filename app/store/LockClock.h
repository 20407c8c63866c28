#pragma once
// The lock's clock, read and set through the lock gate, each in a link of
// its own. Its time is wall-clock time in Qt::UTC (DateTimeBridge.h).

#include <QDateTime>

#include "app/store/DeviceStatus.h"

namespace orvo {

// 2 when the link did not open, else the lock's status; value is set only
// on 0.
DeviceStatus ReadLockClock(QDateTime& value);
DeviceStatus SetLockClock(const QDateTime& value);

}  // namespace orvo
