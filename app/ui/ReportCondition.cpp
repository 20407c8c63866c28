/*
 * Builds the condition a report prints. Each Range or Field call adds one part, and Text joins the
 * parts behind a translated label. Language choice 0 uses a full-width colon and semicolon, and
 * any other choice uses ASCII ones followed by a space.
 */
#include "app/ui/ReportCondition.h"

#include "app/store/Language.h"

namespace orvo {
namespace {

// Chinese text takes full-width punctuation without spaces.
bool Chinese() { return LanguageChoice == 0; }

QString TimeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

}  // namespace

TReportCondition& TReportCondition::Range(const QDateTime& from, const QDateTime& to) {
  parts_ << TimeText(from) + ' ' + TranslateText(QStringLiteral("to")) + ' ' + TimeText(to);
  return *this;
}

TReportCondition& TReportCondition::Field(const char* caption, const QString& value) {
  // Field("user id", "5") adds the translated caption, a space and "5".
  if (!value.isEmpty()) parts_ << TranslateText(QString::fromUtf8(caption), true) + ' ' + value;
  return *this;
}

QString TReportCondition::Text() const {
  // With no parts, there is no label either.
  if (parts_.isEmpty()) return {};
  const QString label = TranslateText(QStringLiteral("Condition"), true);
  return Chinese() ? label + QStringLiteral("：") + parts_.join(QStringLiteral("；"))
                   : label + QStringLiteral(": ") + parts_.join(QStringLiteral("; "));
}

}  // namespace orvo
