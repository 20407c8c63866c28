#pragma once
// Test helper: the time range of a report window's condition (its start and
// end date and time controls), set from "yyyy-MM-dd HH:mm:ss" texts.

#include <QDateEdit>
#include <QDateTime>
#include <QTimeEdit>
#include <QWidget>

namespace orvo::test {

inline void SetReportRange(const QWidget& window, const char* from, const char* to) {
  const auto start = QDateTime::fromString(from, "yyyy-MM-dd HH:mm:ss");
  const auto end = QDateTime::fromString(to, "yyyy-MM-dd HH:mm:ss");
  window.findChild<QDateEdit*>("dtpStartDate")->setDate(start.date());
  window.findChild<QTimeEdit*>("dtpStartTime")->setTime(start.time());
  window.findChild<QDateEdit*>("dtpEndDate")->setDate(end.date());
  window.findChild<QTimeEdit*>("dtpEndTime")->setTime(end.time());
}

}  // namespace orvo::test
