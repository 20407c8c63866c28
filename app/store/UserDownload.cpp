#include "app/store/UserDownload.h"

#include "app/store/LockGate.h"
#include "app/store/UniUser.h"

namespace orvo {

TUserDownloadResult DownloadUsers(std::uint16_t limit, const TBlockProgressProc& onProgress) {
  TUserDownloadResult d;
  TUser user;
  TLinkSession link;
  if (!link.Connected()) {
    d.status = kStatusConnectionFailed;
    return d;
  }
  // The marks go once the lock has answered, before its first block:
  // afterwards exactly the users the lock listed (and any added here since)
  // are present. A run without a link leaves them as they were.
  user.UnmarkAllUsers();

  std::uint16_t count = 0;
  std::uint16_t start = 0;  // a download always begins at user number 0
  DeviceStatus status = kStatusSuccess;
  for (;;) {
    const std::uint16_t before = count;
    std::uint16_t next = 0;
    status = user.ReadUserBlock(link, start, limit, count, next);
    const bool storedSome = count != before;
    if (storedSome) {
      ++d.blocks;
      d.stored += static_cast<std::uint16_t>(count - before);
    }
    // A block without a user is the end of the lock's list; a lock that
    // answers with users below the start would be asked again and again.
    const bool last = status != kStatusSuccess || !storedSome || next <= start;
    start = next;
    if (onProgress) onProgress({d.stored, start, last});
    if (last) break;
  }

  // After users, the lock's own ends of its list (no record, an id not in
  // use) and a block without users are a success; any other status means
  // users may be missing and is the outcome.
  const bool listEnded = status == kStatusSuccess || status == kStatusNoRecord || status == kStatusIdNotUsed;
  d.status = d.stored > 0 && listEnded ? kStatusSuccess : status;
  return d;
}

}  // namespace orvo
