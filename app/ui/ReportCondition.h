#pragma once
// The condition a report prints under its title, in the interface's
// language: what the operator listed the rows by, so that a page or a
// spreadsheet read later still says which rows it holds.
//
//   TReportCondition().Range(start, end).Field("user id", ui->eUserid->text()).Text()
//   -> "Condition: 2024-03-01 00:00:00 to 2024-03-31 23:59:59; User ID 5"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orvo {

class TReportCondition {
 public:
  // A time range, both ends included, in the times the records hold.
  TReportCondition& Range(const QDateTime& from, const QDateTime& to);
  // A field asked for by its caption (a text of the language files); an
  // empty value asked for nothing and adds nothing.
  TReportCondition& Field(const char* caption, const QString& value);
  // Empty when nothing was asked for.
  QString Text() const;

 private:
  QStringList parts_;
};

}  // namespace orvo
