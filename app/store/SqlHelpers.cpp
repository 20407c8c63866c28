// The SQL text helpers of the data module.
#include "app/store/UniData.h"

namespace orvo {

std::string SQLDateTime(const QDateTime& value) {
  return "'" + value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() + "'";
}

namespace {
// Characters 2 and 3 (counted from 1) of a decimal text, as far as it has them.
std::string SecondAndThird(int n) { return std::to_string(n).substr(1, 2); }
}  // namespace

std::string TwoDigits::ForPeriodWindows(std::uint8_t n) { return SecondAndThird((n + 100) % 256); }

std::string TwoDigits::ForPeriodStore(std::uint8_t n) { return SecondAndThird(n + 100); }

bool PeriodInOrder(const QTime& start, const QTime& end) {
  const QString format = QStringLiteral("HHmmss");
  const QString s = start.toString(format);
  const QString e = end.toString(format);
  if (s == QLatin1String("000000") || e == QLatin1String("000000")) return true;
  if (end.hour() == 0) return true;
  return s < e;
}

bool PeriodInOrder(const QDateTime& start, const QDateTime& end) {
  return PeriodInOrder(start.time(), end.time());
}

}  // namespace orvo
