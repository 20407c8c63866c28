/*
 * Clears a lock's records only after the lock, asked on the same link session just before, says it
 * holds none that are not downloaded. RunClear first puts the link, or the line of the download
 * before it, into the report. It reads the lock's remembered next record number for the refusal
 * text, then counts and clears on one TLinkSession. Each lock status becomes a failure or a done
 * line, and the JSON records "undownloaded" and "cleared".
 */
#include "tools/cli/Clear.h"

#include "app/store/LockGate.h"
#include "app/store/Locks.h"
#include "app/store/Settings.h"
#include "app/store/UniRecord.h"
#include "tools/cli/ExitCodes.h"

namespace orvo::cli {
namespace {

// The lock reads one block to tell: a full one may hide more behind it.
constexpr int kFullBlock = 25;

std::string HowMany(int undownloaded) {
  const std::string count = std::to_string(undownloaded) + (undownloaded == 1 ? " record" : " records");
  // The lock's count stops at one block, so 25 or more is reported as a lower bound: 25 gives "at
  // least 25 records", 1 gives "1 record".
  return undownloaded >= kFullBlock ? "at least " + count : count;
}

Failure NotCleared(int undownloaded, std::int64_t from) {
  return Failure{kExitNotCleared, "not cleared",
                 "records not downloaded, nothing cleared: the lock holds " + HowMany(undownloaded) +
                     " from number " + std::to_string(from) +
                     " on that the backup lacks; orvo-cli download --clear stores them first"};
}

}  // namespace

int RunClear(const std::string& lockName, Report& report, const std::string& downloadLine) {
  const LinkSettings link = CurrentLink();
  if (downloadLine.empty())
    report.AddLink(link);  // a download before has added it
  else
    report.Line(downloadLine);
  const auto lock = TLocks().ById(CurrentLockId);
  // When no lock carries CurrentLockId, or its next record number is unset or zero, from is 0; it
  // only appears in the refusal message.
  const std::int64_t from = lock && lock->nextRecord ? *lock->nextRecord : 0;

  // One link and one hold on the folder from the check to the clear: no
  // other download of this folder comes between them.
  TLinkSession session(link);
  if (!session.Connected()) return report.Failed(LinkFailure(link));
  // Stays -1 if the count fails, and the JSON then gets null instead of a number.
  int undownloaded = -1;
  const DeviceStatus checked = CountUndownloadedRecords(session, undownloaded);
  if (checked != kStatusSuccess) {
    report.Json().Add("undownloaded", nullptr).Add("cleared", false);
    return report.Failed(LockFailure(checked, "to send its records, so nothing was cleared"));
  }
  report.Json().Add("undownloaded", static_cast<std::int64_t>(undownloaded));
  if (undownloaded > 0) {
    report.Json().Add("cleared", false);
    return report.Failed(NotCleared(undownloaded, from));
  }
  const DeviceStatus status = TRecord().ClearLockRecords(session);
  report.Json().Add("cleared", status == kStatusSuccess);
  // A lost link after the clear was sent leaves the outcome unknown, so this is reported as no
  // link, not a refusal; "cleared" is already false.
  if (status == kStatusTimeout || status == kStatusConnectionFailed) {
    return report.Failed(kExitNoLink, "timeout",
                         "no link: the lock stopped answering to clear its records; it may have cleared them, "
                         "so the next download starts from the first record (nothing is stored twice)");
  }
  if (status != kStatusSuccess) return report.Failed(LockFailure(status, "to clear its records"));
  return report.Done("cleared the records of " + LockText(lockName) + " on " + LinkText(link) +
                     "; every one was in the backup, the next download starts from the first record");
}

}  // namespace orvo::cli
