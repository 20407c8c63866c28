#include "app/store/LockClock.h"

#include <cstdlib>
#include <exception>
#include <optional>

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

DeviceStatus SetSiteLockClock(const TSiteLock& lock, const QDateTime& value) {
  const std::optional<bool> reported = LockGate().LinkState();
  DeviceStatus status = kStatusSuccess;
  {
    TUseLock use(lock);
    status = SetLockClock(value);
  }
  if (lock.lockId != CurrentLockId && reported) LockGate().SetLinkState(*reported);
  return status;
}

QDateTime PcClock() {
  const QDateTime now = QDateTime::currentDateTime();
  return WallClock(now.date(), now.time());
}

TClockCheck CheckLockClock(TLinkSession& link, int warnMinutes) {
  TClockCheck check;
  check.state = TClockState::NoReply;
  QDateTime lock;
  try {
    double v = 0;
    if (link.ReadDateTime(v) != kStatusSuccess) return check;
    lock = ValueToQDateTime(v);
  } catch (const std::exception&) {
    // A reply that is no time at all tells as little as no reply; the
    // records read before it are what the download is for.
    return check;
  }
  if (IsInvalidLockTime(lock)) {
    check.state = TClockState::NotADate;
    check.off = true;
    return check;
  }
  check.state = TClockState::Read;
  check.aheadSeconds = PcClock().secsTo(lock);
  check.off = warnMinutes == 0 || std::llabs(check.aheadSeconds) > static_cast<std::int64_t>(warnMinutes) * 60;
  return check;
}

}  // namespace orvo
