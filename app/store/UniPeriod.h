#pragma once
// The period store. A lock keeps three daily periods for each user, and one
// set for the lock as a whole (user id 0). The store reads the periods of a
// range of user ids from the lock into ORVO_PERIOD, lists that table with
// the users' names, keeps each PC's marks for a batch write, and writes one
// set of three periods to the lock for one user id. Writing does not change
// the table: it shows what the lock held at the last download.
//
// A TPeriod is a scratch object: a window makes one for one action, sets its
// fields, calls one operation and lets it go. It holds no link and no state
// between calls.
//
// Period text: "HH:mm:ss~HH:mm:ss", 17 characters. Reading one takes the six
// digit pairs at characters 1-2, 4-5, 7-8 and 10-11, 13-14, 16-17 (counted
// from 1); the separators are not looked at.

#include <cstdint>
#include <functional>
#include <string>

#include "app/store/DeviceStatus.h"
#include "app/store/LockGate.h"
#include "db/Database.h"

namespace orvo {

struct TPeriodDownloadProgress {
  std::uint16_t userId = 0;  // the id just read
  int done = 0;              // ids read so far
  int total = 0;             // ids in the range
  int found = 0;             // rows stored so far
};
// Told after each id of a range download; false stops the download there.
using TPeriodProgressProc = std::function<bool(const TPeriodDownloadProgress&)>;

class TPeriod {
 public:
  // The condition that lists the rows this PC marked for a batch write.
  static std::string SelectedCondition();

  std::uint16_t userId = 0;  // 0 addresses the lock as a whole
  std::string period1;
  std::string period2;
  std::string period3;

  // The object's row into ORVO_PERIOD. A database failure goes
  // unreported, as do those of the marks below.
  void Insert();
  // Marks, or unmarks, the rows of userId; UnselectAll unmarks every row.
  // The marks are this PC's (its station, TData::Station()): PCs sharing a
  // database server each keep their own, while the periods are the site's.
  void Select();
  void Unselect();
  void UnselectAll();

  // Lists ORVO_PERIOD with the users' names in target, ordered by user id:
  // columns userid, realname, usersex, period1, period2, period3; a row whose
  // user the user table lacks has an empty name and sex. The condition is
  // SQL the caller built from integers and quoted texts only
  // (SelectedCondition()), or empty for every row. Database errors reach
  // the caller.
  void Query(const std::string& condition, db::Query& target);

  // Reads the periods of the ids first to last, ascending, each once, over
  // one link, and lists every row stored in target. The table is emptied
  // before the lock is contacted. A refused id does not stop the reading.
  // onProgress may stop it after any id; the rows read so far stay.
  // Result: 0 when at least one row was stored; otherwise the status of the
  // last id read, or 2 when the link did not open. Throws
  // std::invalid_argument when first is above last (nothing emptied then).
  DeviceStatus DownloadRange(db::Query& target, std::uint16_t first, std::uint16_t last,
                             const TPeriodProgressProc& onProgress = {});

  // Reads the periods of userId over the open link. On 0 the object takes
  // the id the lock reported and its periods, and is inserted; on any other
  // status nothing is stored.
  DeviceStatus ReadFromLock(TLinkSession& link);

  // Writes the object's three periods to the lock for userId, over a link of
  // its own: 2 when the link did not open, otherwise the lock's status.
  // Throws std::invalid_argument, sending nothing, when a period text's
  // digit pairs are not decimal digits.
  DeviceStatus WriteToLock();

  // The object's periods as the lock takes them, each digit pair a byte.
  TPeriodSet PeriodSet() const;
  // The object's period texts from a period set (each byte b as b mod 100
  // with a leading zero).
  void SetPeriods(const TPeriodSet& set);
};

// Reads the lock-wide periods over a link of its own, asking a second time
// when the first read is refused: 2 when the link did not open, otherwise
// the status of the last read; set is written only on 0.
DeviceStatus ReadLockPeriods(TPeriodSet& set);

}  // namespace orvo
