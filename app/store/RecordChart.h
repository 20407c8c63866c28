#pragma once
// The counts behind the Lock Report's chart: openings per day (each day
// split by open type), per hour of the day, and the ten users who opened
// most. They are counted over the rows a list holds, as the list shows them
// (the open type's name of the current language, the user's name), so the
// chart never disagrees with the list beside it.

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/Database.h"

namespace orvo {

struct TDayOpenings {
  QDate day;
  // One count per open type, in the order of TRecordChart::openTypes.
  std::vector<std::int64_t> byOpenType;
};

struct TUserOpenings {
  std::int64_t userId = 0;  // the lock's user number
  QString name;             // as listed; empty for a user without a row
  std::int64_t openings = 0;
};

struct TRecordChart {
  // The open types met, most openings first (ties by name, a type without
  // a name last): the order of the stacks and of the legend.
  std::vector<QString> openTypes;
  // Rising; see TRecordChartCounter for the days without openings.
  std::vector<TDayOpenings> days;
  std::array<std::int64_t, 24> hours{};
  // At most kTopUsers, most openings first, ties by the lower user number.
  std::vector<TUserOpenings> topUsers;
  // Every row counted, also those whose time is no date-time.
  std::int64_t records = 0;

  static constexpr std::size_t kTopUsers = 10;
};

// Counts rows one by one. The days from the first to the last are all
// shown, those without openings at 0, so that a quiet day stands out; over
// a span longer than kLongestFilledSpan days (records whose lock clock held
// no date carry the year 2000) only the days with openings are, so that a
// stray date never makes thousands of empty days.
class TRecordChartCounter {
 public:
  static constexpr std::int64_t kLongestFilledSpan = 366;

  // One listed row: its time as the list holds it ('yyyy-MM-dd HH:mm:ss';
  // anything else counts for the user alone), its open type's name and
  // its user.
  void Add(std::string_view opTime, std::string_view openType, std::int64_t userId, std::string_view name);
  TRecordChart Result() const;

 private:
  struct User {
    std::int64_t openings = 0;
    std::string name;
  };
  // Day keys are yyyymmdd; open types are found by a short linear search,
  // as a site has a handful of them.
  std::size_t OpenTypeIndex(std::string_view name);

  std::vector<std::string> openTypes_;
  std::unordered_map<std::int32_t, std::vector<std::int64_t>> days_;
  std::array<std::int64_t, 24> hours_{};
  std::unordered_map<std::int64_t, User> users_;
  std::int64_t records_ = 0;
};

// The chart of every row of an open list with the columns opTime, openType,
// userId and realname (TRecord::OpenBackupList); empty for a closed list.
// Reads the list to its end. Throws db::Error when a row cannot be fetched.
TRecordChart CountListedRecords(const db::Query& list);

}  // namespace orvo
