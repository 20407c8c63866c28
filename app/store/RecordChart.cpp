/*
 * Turns the rows of a record list into the chart's counts. CountListedRecords checks that the list
 * has the four needed columns and feeds each row to TRecordChartCounter::Add. Add counts the row
 * for its user, then parses its time by position and counts it by hour and by day, split by open
 * type. Open types are indexed by their position in openTypes_, and every day's count vector is
 * kept at that length. Result sorts the types by total, lays out the days in rising order and
 * keeps the top users.
 */
#include "app/store/RecordChart.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace orvo {
namespace {

// The value of text's digits at [from, from + count), or nothing when one
// of them is not a digit.
std::optional<int> Digits(std::string_view text, std::size_t from, std::size_t count) {
  // Does no bounds check: the caller must make sure from + count fits in text, which ParseTime
  // does with its size test.
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct DayAndHour {
  std::int32_t day;  // yyyymmdd
  int hour;
};

// 'yyyy-MM-dd HH:mm:ss' as the database hands it over; read by position,
// since a month of a million rows passes through here.
std::optional<DayAndHour> ParseTime(std::string_view t) {
  // Thirteen characters reach through the hour; minutes and seconds are never read.
  if (t.size() < 13 || t[4] != '-' || t[7] != '-' || t[10] != ' ') return std::nullopt;
  const auto year = Digits(t, 0, 4), month = Digits(t, 5, 2), day = Digits(t, 8, 2), hour = Digits(t, 11, 2);
  // QDate::isValid rejects dates such as 2023-02-30; such a row is then counted only for its user
  // and in records.
  if (!year || !month || !day || !hour || *hour > 23 || !QDate::isValid(*year, *month, *day)) return std::nullopt;
  // For example, "2024-03-07 14:05:00" gives the key 20240307 and the hour 14.
  return DayAndHour{*year * 10000 + *month * 100 + *day, *hour};
}

// Reverses the key: 20240307 becomes year 2024, month 3, day 7.
QDate DateOf(std::int32_t key) { return QDate(key / 10000, key / 100 % 100, key % 100); }

}  // namespace

std::size_t TRecordChartCounter::OpenTypeIndex(std::string_view name) {
  for (std::size_t i = 0; i < openTypes_.size(); ++i)
    if (openTypes_[i] == name) return i;
  openTypes_.emplace_back(name);
  // A newly met type grows every existing day's vector, so earlier days count 0 for it and its
  // index is valid everywhere.
  for (auto& [day, counts] : days_) counts.resize(openTypes_.size());
  return openTypes_.size() - 1;
}

void TRecordChartCounter::Add(std::string_view opTime, std::string_view openType, std::int64_t userId,
                              std::string_view name) {
  ++records_;
  User& user = users_[userId];
  // Keeps the name from the user's first row; openings counts every row, including those with a
  // bad time.
  if (user.openings++ == 0) user.name = name;
  const auto time = ParseTime(opTime);
  if (!time) return;
  ++hours_[static_cast<std::size_t>(time->hour)];
  const std::size_t type = OpenTypeIndex(openType);
  std::vector<std::int64_t>& counts = days_[time->day];
  // Brings a newly seen day up to the current number of types before counting.
  counts.resize(openTypes_.size());
  ++counts[type];
}

TRecordChart TRecordChartCounter::Result() const {
  TRecordChart chart;
  chart.records = records_;
  chart.hours = hours_;

  // Open types by their openings, most first.
  std::vector<std::int64_t> totals(openTypes_.size());
  for (const auto& [day, counts] : days_)
    for (std::size_t i = 0; i < counts.size(); ++i) totals[i] += counts[i];
  std::vector<std::size_t> order(openTypes_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts by total first; equal totals put a named type before an unnamed one, then order by name,
  // so "Card" comes before "".
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (totals[a] != totals[b]) return totals[a] > totals[b];
    // A code without a name in the lookup table goes after the named.
    if (openTypes_[a].empty() != openTypes_[b].empty()) return openTypes_[b].empty();
    return openTypes_[a] < openTypes_[b];
  });
  for (const std::size_t i : order) chart.openTypes.push_back(QString::fromStdString(openTypes_[i]));

  // Copies the days into an ordered map so they can be walked from the earliest key upward.
  const std::map<std::int32_t, std::vector<std::int64_t>> sorted(days_.begin(), days_.end());
  auto dayOf = [&](std::int32_t key, const std::vector<std::int64_t>* counts) {
    TDayOpenings d{DateOf(key), std::vector<std::int64_t>(order.size())};
    if (counts)
      for (std::size_t k = 0; k < order.size(); ++k) d.byOpenType[k] = order[k] < counts->size() ? (*counts)[order[k]] : 0;
    return d;
  };
  if (!sorted.empty()) {
    const QDate first = DateOf(sorted.begin()->first), last = DateOf(sorted.rbegin()->first);
    // From 2024-01-01 to 2024-12-31, daysTo is 365, which is below 366, so all 366 days are filled
    // in; a wider span lists only the days that have openings.
    if (first.daysTo(last) < kLongestFilledSpan) {
      for (QDate d = first; d <= last; d = d.addDays(1)) {
        const std::int32_t key = d.year() * 10000 + d.month() * 100 + d.day();
        const auto found = sorted.find(key);
        chart.days.push_back(dayOf(key, found == sorted.end() ? nullptr : &found->second));
      }
    } else {
      for (const auto& [key, counts] : sorted) chart.days.push_back(dayOf(key, &counts));
    }
  }

  for (const auto& [id, user] : users_)
    chart.topUsers.push_back({id, QString::fromStdString(user.name), user.openings});
  const auto most = [](const TUserOpenings& a, const TUserOpenings& b) {
    return a.openings != b.openings ? a.openings > b.openings : a.userId < b.userId;
  };
  // Only the first top entries are sorted, with ties going to the lower userId; the rest are cut
  // off.
  const std::size_t top = std::min(chart.topUsers.size(), TRecordChart::kTopUsers);
  std::partial_sort(chart.topUsers.begin(), chart.topUsers.begin() + static_cast<std::ptrdiff_t>(top),
                    chart.topUsers.end(), most);
  chart.topUsers.resize(top);
  return chart;
}

TRecordChart CountListedRecords(const db::Query& list) {
  TRecordChartCounter counter;
  // A closed list gives an empty chart with every count at 0.
  if (!list.IsOpen()) return counter.Result();
  const int time = list.FindColumn("opTime"), type = list.FindColumn("openType"),
            user = list.FindColumn("userId"), name = list.FindColumn("realname");
  // FindColumn marks a missing column with a negative index; all four columns must be present.
  if (time < 0 || type < 0 || user < 0 || name < 0)
    throw db::Error("The list has not the columns of a record list: " + list.FirstLine());
  // Row by row to the end rather than up to a count, which would read the
  // rows once more.
  for (std::int64_t r = 0; list.HasRow(r); ++r)
    counter.Add(list.At(r, time).AsText(), list.At(r, type).AsText(), list.At(r, user).AsInteger(),
                list.At(r, name).AsText());
  return counter.Result();
}

}  // namespace orvo
