#pragma once
// The lock's clock, read and set through the lock gate, each in a link of
// its own, and checked against the PC's at the end of every record
// download, on the download's link. Its time is wall-clock time in Qt::UTC
// (DateTimeBridge.h).

#include <QDateTime>

#include <cstdint>

#include "app/store/DeviceStatus.h"
#include "app/store/Locks.h"

namespace orvo {

class TLinkSession;

// 2 when the link did not open, else the lock's status; value is set only
// on 0.
DeviceStatus ReadLockClock(QDateTime& value);
DeviceStatus SetLockClock(const QDateTime& value);
// Sets the clock of one of the site's locks over its own link settings;
// the link state the program reports stays the current lock's.
DeviceStatus SetSiteLockClock(const TSiteLock& lock, const QDateTime& value);

// The PC's clock as the lock keeps time: its wall-clock date and time.
QDateTime PcClock();

// What a download found of the lock's clock.
enum class TClockState {
  NotAsked,  // the lock did not answer the download: its clock was not asked
  NoReply,   // the lock did not answer the clock, or refused it
  NotADate,  // its clock holds no valid date (a flat battery)
  Read,
};

struct TClockCheck {
  TClockState state = TClockState::NotAsked;
  // The lock's clock minus the PC's, in seconds; 0 unless Read.
  std::int64_t aheadSeconds = 0;
  // Worth the operator's notice, and a setting from the PC: a clock that
  // holds no date, or one further off than the limit it was checked with.
  bool off = false;
};

// Reads the lock's clock on an open link and compares it with the PC's.
// warnMinutes: how far it may be off unnoticed; 0 notices any difference.
// A clock that cannot be read is reported in the result, never thrown.
TClockCheck CheckLockClock(TLinkSession& link, int warnMinutes);

}  // namespace orvo
