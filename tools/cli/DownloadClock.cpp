#include "tools/cli/DownloadClock.h"

#include "app/store/ClockWords.h"
#include "tools/cli/Report.h"

namespace orvo::cli {
namespace {

// The clock's members in the JSON: the lock's lead in seconds (negative
// when behind; null when it held no date or did not answer), and how it
// stood: "right", "off" (beyond [clock] warn_minutes), "invalid", "no
// reply", or null when the lock did not answer the download.
void AddClock(JsonObject& j, const TClockCheck& c) {
  if (c.state == TClockState::Read)
    j.Add("clockAheadSeconds", c.aheadSeconds);
  else
    j.Add("clockAheadSeconds", nullptr);
  switch (c.state) {
    case TClockState::NotAsked: j.Add("clock", nullptr); break;
    case TClockState::NoReply: j.Add("clock", "no reply"); break;
    case TClockState::NotADate: j.Add("clock", "invalid"); break;
    case TClockState::Read: j.Add("clock", c.off ? "off" : "right"); break;
  }
}

// Sets the clock of the lock in use from this PC: what was done.
std::string SyncClock(JsonObject& j) {
  const DeviceStatus status = SetLockClock(PcClock());
  j.Add("clockSynced", status == kStatusSuccess);
  if (status == kStatusSuccess) return "set the lock's clock from this PC";
  if (status == kStatusConnectionFailed) return "the lock's clock was not set: the lock did not answer";
  return "the lock's clock was not set: " + LockFailure(status, "to set its clock").message;
}

}  // namespace

std::string AfterDownloadClock(const CliOptions& o, const TClockCheck& clock, JsonObject& j) {
  AddClock(j, clock);
  std::string lines = ClockSentence(clock, TClockWords::English).toStdString();
  // A lock that did not answer its download is not asked again to set its
  // clock.
  if (o.syncClock && clock.state != TClockState::NotAsked) {
    if (!lines.empty()) lines += "\n";
    lines += SyncClock(j);
  } else if (o.syncClock) {
    j.Add("clockSynced", false);
  }
  return lines;
}

}  // namespace orvo::cli
