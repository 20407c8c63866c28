#pragma once
// The user download: every present mark cleared, then block after block of
// the lock's users read over one link and marked present (those the table
// lacks added unnamed), until more users than the limit are stored, a block
// stores no user, or the lock answers a status other than 0. A window starts
// it and shows its progress and outcome.

#include <cstdint>

#include "app/store/BlockProgress.h"
#include "app/store/DeviceStatus.h"

namespace orvo {

struct TUserDownloadResult {
  // The outcome: 0 when users were stored and the lock's list ended (a
  // block without users, or the lock answered 10 or 11); 0 as well when the
  // lock answered success without a user; 2 when the link did not open;
  // otherwise the lock's status, also after users (the list may then lack
  // users: a timeout, a failure).
  DeviceStatus status = kStatusSuccess;
  int stored = 0;  // users stored (and marked present)
  int blocks = 0;  // blocks read that stored users
};

// Downloads the users of the lock at MachineId, at most limit + 1 of them
// (the user that passes the limit is stored, then the download stops).
// An error reading a block (an exchange file that did not come, a value
// that is not valid) ends the download and is raised; the users stored
// before stay.
TUserDownloadResult DownloadUsers(std::uint16_t limit, const TBlockProgressProc& onProgress = {});

}  // namespace orvo
