#include "app/store/RecordDownload.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "app/store/LockGate.h"
#include "app/store/Locks.h"
#include "app/store/Settings.h"
#include "app/store/UniRecord.h"

namespace orvo {
namespace {

// Reads blocks until one ends the download; returns the last block's status.
DeviceStatus ReadBlocks(TLinkSession& link, std::int32_t upper, TRecordDownloadResult& d,
                        const TBlockProgressProc& onProgress) {
  TRecord record;  // the last record read, from which a block without records goes on
  for (;;) {
    std::int32_t next = d.next;
    int stored = 0;
    const DeviceStatus status = record.ReadRecordBlock(link, d.next, upper, next, stored);
    const bool advanced = next > d.next;
    if (stored > 0) {
      ++d.blocks;
      d.stored += stored;
    }
    // A lock that answers with older records must not move the remembered
    // number back to records read before.
    if (stored > 0 && advanced) d.next = next;
    // A lock that answers success without a new record would be asked
    // again and again.
    const bool last = status != kStatusSuccess || stored == 0 || !advanced;
    if (onProgress) onProgress({d.stored, d.next, last});
    if (last) return status;
  }
}

// A lock that fell silent would keep the operator waiting once more for a
// clock it will not tell; one that answered, even with a refusal, is asked.
TClockCheck CheckClockAfter(TLinkSession& link, DeviceStatus lastStatus) {
  if (lastStatus == kStatusTimeout) return {};
  return CheckLockClock(link, ConfigFile ? ConfigFile->ReadClockWarnMinutes()
                                         : TConfigFile::kDefaultClockWarnMinutes);
}

DeviceStatus Outcome(DeviceStatus status, const TRecordDownloadResult& d) {
  const bool stored = d.blocks > 0;
  if (stored && status != kStatusTimeout) return kStatusSuccess;
  if (!stored && status == kStatusSuccess) return kStatusNoRecord;
  return status;
}

// The number remembered for the next download never goes back: a download
// of an older range (from 1 to 5, say) must not make the next download read
// every record after it again. Only a clear of the lock starts its numbers
// again.
std::int32_t Remember(std::int32_t lockId, std::int32_t next) {
  const std::int64_t remembered = TLocks().RememberNext(lockId, next);
  return static_cast<std::int32_t>(std::min<std::int64_t>(remembered, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TRecordDownloadResult DownloadRecords(std::int32_t first, std::int32_t upper, const TBlockProgressProc& onProgress,
                                      TWorkingRows rows) {
  TRecordDownloadResult d;
  d.next = first;
  // The link and the program folder are held before anything changes: a
  // download refused because another holds them leaves the other's working
  // rows and numbers alone, and so does one whose lock does not answer.
  TLinkSession link;
  if (!link.Connected()) {
    d.status = kStatusConnectionFailed;
    return d;
  }
  if (rows == TWorkingRows::Replace) TRecord().DeleteAllRecords();

  DeviceStatus status = kStatusSuccess;
  try {
    status = ReadBlocks(link, upper, d, onProgress);
  } catch (...) {
    // A record the database did not keep (a full disk, a read-only file) or
    // a block that could not be read: the download is not complete, so it
    // is no success and nothing is remembered. The lock still gets its end
    // frame.
    try {
      link.EndCommand();
    } catch (...) {
      // The error under way says what went wrong.
    }
    throw;
  }
  d.clock = CheckClockAfter(link, status);
  link.EndCommand();
  if (d.blocks > 0) {
    if (onProgress) onProgress({d.stored, d.next, true, true});
    d.backedUp = BackupAllRecords();
    d.invalidTimes = CountInvalidTimes();
  }
  d.next = Remember(CurrentLockId, d.next);
  d.status = Outcome(status, d);
  return d;
}

std::vector<TLockDownload> DownloadEveryLock(const TLockRangeProc& rangeOf, const TEveryLockWatch& watch) {
  const std::vector<TSiteLock> locks = TLocks().List();
  std::vector<TLockDownload> results;
  // The working rows are emptied by the first lock that answers: a run in
  // which no lock answers leaves the last download's rows listed.
  bool emptied = false;
  for (std::size_t k = 0; k < locks.size(); ++k) {
    if (watch.started) watch.started(locks[k], static_cast<int>(k), static_cast<int>(locks.size()));
    TLockDownload done;
    done.lock = locks[k];
    std::tie(done.first, done.upper) = rangeOf(locks[k]);
    if (done.upper < done.first) {
      done.result.status = kStatusNoRecord;
      done.result.next = done.first;
    } else {
      TUseLock use(locks[k]);
      done.result = DownloadRecords(done.first, done.upper, watch.progress,
                                    emptied ? TWorkingRows::Add : TWorkingRows::Replace);
      emptied = emptied || done.result.status != kStatusConnectionFailed;
    }
    if (watch.done) watch.done(done);
    results.push_back(std::move(done));
  }
  // The link state reported afterwards is the current lock's, whose link
  // settings the program shows, not the last lock's read.
  for (const TLockDownload& d : results)
    if (d.lock.lockId == CurrentLockId && d.upper >= d.first)
      LockGate().SetLinkState(d.result.status != kStatusConnectionFailed);
  return results;
}

std::vector<TLockDownload> DownloadEveryLock(std::int32_t first, std::int32_t upper, const TLockStartProc& onLock,
                                             const TBlockProgressProc& onProgress) {
  return DownloadEveryLock([first, upper](const TSiteLock&) { return std::pair{first, upper}; },
                           {onLock, onProgress, {}});
}

}  // namespace orvo
