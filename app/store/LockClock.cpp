#include "app/store/LockClock.h"

#include "app/store/DateTimeBridge.h"
#include "app/store/LockGate.h"

namespace orvo {

DeviceStatus ReadLockClock(QDateTime& value) {
  TLinkSession link(TFolderUse::None);  // the clock keeps nothing in the folder
  if (!link.Connected()) return kStatusConnectionFailed;
  double v = 0;
  const DeviceStatus status = link.ReadDateTime(v);
  if (status == kStatusSuccess) value = ValueToQDateTime(v);
  return status;
}

DeviceStatus SetLockClock(const QDateTime& value) {
  TLinkSession link(TFolderUse::None);  // the clock keeps nothing in the folder
  if (!link.Connected()) return kStatusConnectionFailed;
  return link.SetDateTime(QDateTimeToValue(value));
}

}  // namespace orvo
