#pragma once
// The record download: once the link and the program folder are held, the
// working table emptied, then block after block read from the lock into it
// over that link, until the lock answers a status
// other than 0, the upper record number is met, or a block brings no new
// record. What was read is then copied into the backup table, and only once
// that committed is the next record number remembered with the lock
// (ORVO_LOCK.nextRecord) and the outcome given: a download that said "success" has its
// backup, and one whose backup failed is read again next time.
// Before the link closes, the lock's clock is read and compared with the
// PC's: a record is only as true as the time the lock stamped on it.
// A window starts it and shows its progress and outcome.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/store/BlockProgress.h"
#include "app/store/DeviceStatus.h"
#include "app/store/LockClock.h"
#include "app/store/Locks.h"

namespace orvo {

// The upper record number of a download of "all records".
inline constexpr std::int32_t kAllRecordsUpper = 500000;

struct TRecordDownloadResult {
  // The outcome: 0 when records were stored (whatever status ended the
  // blocks), except 8 when the lock fell silent, which the operator must not
  // take for a complete read; 11 when the lock answered success without a
  // record; 2 when the link did not open; otherwise the lock's status.
  DeviceStatus status = kStatusSuccess;
  int blocks = 0;  // blocks that stored records
  int stored = 0;
  int backedUp = 0;  // records new to the backup table
  // Records stored with an invalid time (the lock's clock held no date).
  int invalidTimes = 0;
  // The number remembered for the next download: the number after the last
  // record read, never below the first number asked for, and never below
  // the number remembered before.
  std::int32_t next = 0;
  // The lock's clock against the PC's, with Orvo.ini [clock] warn_minutes;
  // asked whenever the lock answered the download, and whatever it says,
  // the status above stays the records'.
  TClockCheck clock;
};

// How a download starts with this PC's working rows: emptied (a download of
// one lock), or kept (the later locks of a download of every lock add
// theirs to the earlier ones').
enum class TWorkingRows { Replace, Add };

// Downloads the records first to upper of the current lock (the link
// settings and CurrentLockId, Locks.h); the records carry its id and the
// next number is the lock's own. Errors end
// the download and are raised, with nothing remembered: a record the
// database does not store (TRecordNotStored, with the database's reason), a
// block that cannot be read (an exchange file that did not come, a value
// that is not valid), emptying the working table, the backup (TBackupFailed)
// and writing Orvo.ini. The records stored before the error stay.
TRecordDownloadResult DownloadRecords(std::int32_t first, std::int32_t upper,
                                      const TBlockProgressProc& onProgress = {},
                                      TWorkingRows rows = TWorkingRows::Replace);

// One lock's part of a download of every lock.
struct TLockDownload {
  TSiteLock lock;
  std::int32_t first = 0;  // the range asked of it
  std::int32_t upper = kAllRecordsUpper;
  TRecordDownloadResult result;
};
// Told before each lock: the lock, its place in the list and the list's
// length.
using TLockStartProc = std::function<void(const TSiteLock& lock, int index, int count)>;

// What a download of every lock tells as it goes; each part may be empty.
struct TEveryLockWatch {
  TLockStartProc started;
  TBlockProgressProc progress;
  std::function<void(const TLockDownload&)> done;
};
// The range asked of a lock: first to upper.
using TLockRangeProc = std::function<std::pair<std::int32_t, std::int32_t>(const TSiteLock&)>;

// Downloads the records of every lock of the site, one after another, each
// over the range rangeOf gives it (a lock whose range is empty, one that
// remembers a number past its upper one, has no record without being
// asked): a lock that does not answer or fails is reported in its result and
// the next one read. The working rows then hold every lock's records. Errors
// of the database end the whole download, as for one lock.
std::vector<TLockDownload> DownloadEveryLock(const TLockRangeProc& rangeOf, const TEveryLockWatch& watch = {});
// The same range for every lock.
std::vector<TLockDownload> DownloadEveryLock(std::int32_t first, std::int32_t upper,
                                             const TLockStartProc& onLock = {},
                                             const TBlockProgressProc& onProgress = {});

}  // namespace orvo
