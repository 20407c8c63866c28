/*
 * Finds a window's six time pickers by name and moves period times between them and the lock.
 * TimeOf turns three bytes of a lock's period set into a time and Show fills the pickers.
 * CheckRanges validates the pickers, and Into writes the period texts that WriteLockWidePeriods
 * sends for user id 0. Two grid helpers size the period columns and a grid's full width.
 */
#include "app/windows/PeriodControls.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <stdexcept>

#include "app/store/UniData.h"
#include "app/ui/Messages.h"

namespace orvo {
namespace {

const QString kTimeFormat = QStringLiteral("HH:mm:ss");

QTimeEdit* Picker(QWidget& window, const char* kind, int k) {
  // k counts from 0 while the names count from 1, so Picker(window, "End", 2) finds dtpPeriodEnd3.
  const QString name = QStringLiteral("dtpPeriod%1%2").arg(QLatin1String(kind)).arg(k + 1);
  auto* picker = window.findChild<QTimeEdit*>(name);
  if (!picker) throw std::logic_error("the window has no time picker " + name.toStdString());
  return picker;
}

// The time of three bytes of a set from the lock, as the windows read them.
QTime TimeOf(const TPeriodSet& set, std::size_t at) {
  const std::string text = TwoDigits::ByteWrapped(set[at]) + ":" + TwoDigits::ByteWrapped(set[at + 1]) +
                           ":" + TwoDigits::ByteWrapped(set[at + 2]);
  // A pair may have lost a digit (a byte above 99): one digit is read as
  // an hour, minute or second of its own.
  const QTime t = QTime::fromString(QString::fromStdString(text), QStringLiteral("H:m:s"));
  // at / 6 + 1 is the period: times begin at bytes 0, 3, 6, 9 and so on, two per period, so at 9
  // (period 2's end) reports period 2.
  if (!t.isValid())
    throw std::runtime_error("the lock sent period " + std::to_string(at / 6 + 1) + " with the time \"" +
                             text + "\", which is not a time of day");
  return t;
}

}  // namespace

TPeriodPickers::TPeriodPickers(QWidget& window) {
  for (int k = 0; k < 3; ++k) {
    start[k] = Picker(window, "Start", k);
    end[k] = Picker(window, "End", k);
  }
}

bool TPeriodPickers::CheckRanges() const {
  for (int k = 0; k < 3; ++k) {
    if (PeriodInOrder(start[k]->time(), end[k]->time())) continue;
    ShowRangeError();
    start[k]->setFocus();
    return false;
  }
  return true;
}

void TPeriodPickers::Into(TPeriod& period) const {
  std::string* texts[3] = {&period.period1, &period.period2, &period.period3};
  for (int k = 0; k < 3; ++k)
    *texts[k] = (start[k]->time().toString(kTimeFormat) + "~" + end[k]->time().toString(kTimeFormat)).toStdString();
}

void TPeriodPickers::Show(const TPeriodSet& set) {
  QTime times[6];
  // Times 2k and 2k+1 are period k+1's start and end, read from bytes 6k and 6k+3.
  for (std::size_t i = 0; i < 6; ++i) times[i] = TimeOf(set, 3 * i);
  for (int k = 0; k < 3; ++k) {
    start[k]->setTime(times[2 * k]);
    end[k]->setTime(times[2 * k + 1]);
  }
}

DeviceStatus WriteLockWidePeriods(const TPeriodPickers& pickers, TLinkReport report) {
  TLockFrame frame(report);
  TPeriod p;
  p.userId = 0;
  pickers.Into(p);
  return p.WriteToLock();
}

void FitPeriodColumns(QTableView& grid, int first) {
  constexpr int kCellMargin = 16;
  // One width fits the widest period text plus a margin; columns already wider keep their width.
  const int width = grid.fontMetrics().horizontalAdvance(QStringLiteral("00:00:00~00:00:00")) + kCellMargin;
  for (int c = first; c < grid.model()->columnCount(); ++c)
    grid.setColumnWidth(c, std::max(grid.columnWidth(c), width));
}

int ColumnsWidth(const QTableView& grid) {
  // Starts from both frame edges and a vertical scroll bar's width, so the columns still fit when
  // the rows scroll.
  int width = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < grid.model()->columnCount(); ++c)
    if (!grid.isColumnHidden(c)) width += grid.columnWidth(c);
  return width;
}

}  // namespace orvo
