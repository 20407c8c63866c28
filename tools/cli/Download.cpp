#include "tools/cli/Download.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/store/Locks.h"
#include "app/store/RecordDownload.h"
#include "app/store/Settings.h"
#include "tools/cli/DownloadClock.h"
#include "tools/cli/ExitCodes.h"

namespace orvo::cli {
namespace {

// The largest record number the lock's frames carry: the end of an open range.
constexpr std::int32_t kLastRecordNo = 4194303;

struct Range {
  std::int32_t first = 0;
  std::int32_t upper = kAllRecordsUpper;
};

// The records a download asks for: every record, the range given, or the
// records new since the lock's last download (from the number it remembers).
Range RangeFor(const CliOptions& o, const std::optional<std::int64_t>& remembered) {
  if (o.all) return {};
  Range r;
  if (o.from)
    r.first = *o.from;
  else
    r.first = static_cast<std::int32_t>(std::clamp<std::int64_t>(remembered.value_or(0), 0, kLastRecordNo));
  r.upper = o.to ? *o.to : kLastRecordNo;
  return r;
}

void AddRange(JsonObject& j, const Range& range) {
  j.Add("from", static_cast<std::int64_t>(range.first)).Add("to", static_cast<std::int64_t>(range.upper));
}

void AddResult(JsonObject& j, const TRecordDownloadResult& r) {
  j.Add("status", static_cast<int>(r.status))
      .Add("stored", r.stored)
      .Add("backedUp", r.backedUp)
      .Add("invalidTimes", r.invalidTimes)
      .Add("next", static_cast<std::int64_t>(r.next));
}

// The records of a lock whose clock held no date are stored with the lock's
// "invalid time"; the summary says how many.
std::string InvalidTimesText(int invalidTimes) {
  if (invalidTimes == 0) return {};
  return "; " + std::to_string(invalidTimes) +
         " of them have no valid time (the lock's clock held no date: check its battery and set it)";
}

std::string Summary(const TRecordDownloadResult& r, const std::string& lockName, const LinkSettings& link) {
  return "downloaded " + std::to_string(r.stored) + " records from " + LockText(lockName) + " on " +
         LinkText(link) + ", " + std::to_string(r.backedUp) + " new in the backup; the next download starts at " +
         std::to_string(r.next) + InvalidTimesText(r.invalidTimes);
}

// A download that did not succeed, read right after it (the port's error is
// the last port opened).
std::optional<Failure> DownloadFailure(const TRecordDownloadResult& r, const Range& range, bool toGiven,
                                       const LinkSettings& link) {
  switch (r.status) {
    case kStatusSuccess:
      return std::nullopt;
    case kStatusNoRecord:
      return Failure{kExitNoRecord, "no record",
                     "no record: the lock holds no record from " + std::to_string(range.first) +
                         (toGiven ? " to " + std::to_string(range.upper) : std::string(" on"))};
    case kStatusConnectionFailed:
      return LinkFailure(link);
    case kStatusTimeout:
      return Failure{kExitNoLink, "timeout",
                     "no link: the lock stopped answering after " + std::to_string(r.stored) +
                         " records; they are stored and backed up, the next download starts at " +
                         std::to_string(r.next)};
    default:
      return LockFailure(r.status, "to send its records");
  }
}

// One lock's part of a download of every lock, as its line and its JSON.
struct LockPart {
  JsonObject json;
  std::string line;
  std::optional<Failure> failure;  // none for success and for nothing new
};

LockPart Describe(const CliOptions& o, const TLockDownload& d) {
  const TSiteLock& lock = d.lock;
  const TRecordDownloadResult& r = d.result;
  const Range range{d.first, d.upper};
  LockPart part;
  part.json.Add("lock", lock.lockName);
  part.json.Add("port", static_cast<int>(lock.link.port))
      .Add("device", PortDevice(lock.link.port))
      .Add("baud", static_cast<std::int64_t>(lock.link.baudRate))
      .Add("machineId", static_cast<int>(lock.link.machineId));
  AddRange(part.json, range);
  AddResult(part.json, r);
  std::optional<Failure> failure = DownloadFailure(r, range, o.all || o.to, lock.link);
  if (!failure) {
    part.json.Add("outcome", "success").Add("exitCode", kExitDone);
    part.line = Summary(r, lock.lockName, lock.link);
  } else {
    part.json.Add("outcome", failure->outcome).Add("exitCode", failure->code);
    if (failure->code != kExitNoRecord) part.json.Add("error", failure->message);
    part.line = LockText(lock.lockName) + ": " + failure->message;
    if (failure->code != kExitNoRecord) part.failure = failure;
  }
  return part;
}

}  // namespace

int RunDownload(const CliOptions& o, const std::string& lockName, Report& report, const TThenProc& then) {
  const LinkSettings link = CurrentLink();
  report.AddLink(link);
  const auto lock = TLocks().ById(CurrentLockId);
  const Range range = RangeFor(o, lock ? lock->nextRecord : std::nullopt);
  if (range.upper < range.first) {
    return report.Failed(kExitBadArguments, "range error",
                         "range error: --to " + std::to_string(range.upper) + " is below the remembered number " +
                             std::to_string(range.first));
  }
  AddRange(report.Json(), range);

  const TRecordDownloadResult r = DownloadRecords(range.first, range.upper);
  AddResult(report.Json(), r);
  const std::string clock = AfterDownloadClock(o, r.clock, report.Json());
  const auto failure = DownloadFailure(r, range, o.all || o.to, link);
  // The clock's line stands under the download's, whatever follows.
  if (!clock.empty() && (failure || then)) report.Line(clock);
  // Nothing new is no reason not to go on: every record is stored.
  if (then && (!failure || failure->code == kExitNoRecord))
    return then(failure ? failure->message : Summary(r, lockName, link));
  if (failure) return report.Failed(*failure);
  return report.Done(Summary(r, lockName, link) + (clock.empty() ? "" : "\n" + clock));
}

int RunEveryLockDownload(const CliOptions& o, Report& report) {
  std::vector<JsonObject> parts;
  std::optional<Failure> firstFailure;
  int failed = 0;
  TEveryLockWatch watch;
  // Each lock's line as soon as it is read.
  watch.done = [&](const TLockDownload& d) {
    LockPart part = Describe(o, d);
    report.Line(part.line);
    TUseLock use(d.lock);  // --sync-clock sets this lock's clock
    if (const std::string clock = AfterDownloadClock(o, d.result.clock, part.json); !clock.empty())
      report.Line(clock);
    parts.push_back(std::move(part.json));
    if (!part.failure) return;
    ++failed;
    if (!firstFailure) firstFailure = Failure{part.failure->code, part.failure->outcome, part.line};
  };
  const auto results = DownloadEveryLock(
      [&o](const TSiteLock& lock) {
        const Range r = RangeFor(o, lock.nextRecord);
        return std::pair{r.first, r.upper};
      },
      watch);
  report.Json().Add("locks", parts);
  if (!firstFailure) return report.Done("");
  return report.Failed(firstFailure->code, firstFailure->outcome,
                       firstFailure->message + " (" + std::to_string(failed) + " of " +
                           std::to_string(results.size()) + " locks failed)");
}

}  // namespace orvo::cli
