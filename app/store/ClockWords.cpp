/*
 * Turns a lock clock check into one sentence, in English or translated: each state other than Read
 * has a fixed sentence, and a read clock that is off tells how far ahead or behind it is, with the
 * distance rounded by Distance.
 */
#include "app/store/ClockWords.h"

#include <cmath>
#include <cstdlib>

#include "app/store/Language.h"

namespace orvo {
namespace {

using TWords = QString (*)(const char* english);

QString English(const char* english) { return QString::fromUtf8(english); }
QString Translated(const char* english) { return TranslateText(QString::fromUtf8(english)); }

// How far apart the clocks are, as the operator reckons it: in whole
// minutes, in hours from two hours on, in days from two days on.
QString Distance(std::int64_t seconds, TWords text) {
  // Rounds to the nearest minute: 89 seconds gives 1 minute, 90 seconds gives 2, since llround
  // rounds halves away from zero.
  const std::int64_t minutes = std::llround(static_cast<double>(seconds) / 60.0);
  if (minutes < 1) return text("less than a minute");
  if (minutes == 1) return text("1 minute");
  if (minutes < 120) return text("%1 minutes").arg(minutes);
  // From 120 minutes on, hours round to the nearest: 150 minutes gives 3 hours.
  const std::int64_t hours = std::llround(static_cast<double>(minutes) / 60.0);
  if (hours < 48) return text("%1 hours").arg(hours);
  return text("%1 days").arg(std::llround(static_cast<double>(hours) / 24.0));
}

}  // namespace

QString ClockSentence(const TClockCheck& check, TClockWords words) {
  const TWords text = words == TClockWords::English ? English : Translated;
  switch (check.state) {
    case TClockState::NotAsked:
      return {};
    case TClockState::NoReply:
      return text("The lock's clock could not be read.");
    case TClockState::NotADate:
      return text("The lock's clock holds no valid date and time: check its battery and set its clock.");
    case TClockState::Read:
      break;
  }
  // A clock that was read and is within the limit gives no sentence.
  if (!check.off) return {};
  const QString distance = Distance(std::llabs(check.aheadSeconds), text);
  if (check.aheadSeconds < 0) return text("The lock's clock is %1 behind this computer.").arg(distance);
  return text("The lock's clock is %1 ahead of this computer.").arg(distance);
}

}  // namespace orvo
