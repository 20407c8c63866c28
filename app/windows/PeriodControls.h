#pragma once
// What the period windows share: the six time pickers of the setting
// windows (dtpPeriodStart1, dtpPeriodEnd1 ... dtpPeriodEnd3) with the range
// check every Set Period starts with, the period texts they give, and
// periods read from the lock shown in them; and the width of the period
// columns of the lists.

#include <QTimeEdit>

#include "app/store/UniPeriod.h"
#include "app/ui/LockFrame.h"

class QTableView;
class QWidget;

namespace orvo {

class TPeriodPickers {
 public:
  // The pickers of a window, found by their names.
  explicit TPeriodPickers(QWidget& window);

  // Checks periods 1, 2, 3 in turn (PeriodInOrder). At the first pair out
  // of order: "range error", the focus on that pair's start picker, false.
  bool CheckRanges() const;

  // period1 to period3 := "HH:mm:ss~HH:mm:ss" of each pair.
  void Into(TPeriod& period) const;

  // Shows a period set read from the lock, each byte b as the two digits of
  // (b + 100) mod 256. When a time is not a time of day (hour 24, minute
  // 60 ...) no picker changes and std::runtime_error names the period.
  void Show(const TPeriodSet& set);

  QTimeEdit* start[3];
  QTimeEdit* end[3];
};

// Writes the pickers' periods for the lock as a whole (user id 0) in one
// lock operation, whose link state the channel hears or not; the lock's
// status.
DeviceStatus WriteLockWidePeriods(const TPeriodPickers& pickers, TLinkReport report);

// Makes the columns from first on wide enough for a whole period text in
// the grid's font (after QueryTableModel::FitColumns).
void FitPeriodColumns(QTableView& grid, int first);

// The width a grid needs to show all its columns without scrolling sideways.
int ColumnsWidth(const QTableView& grid);

}  // namespace orvo
