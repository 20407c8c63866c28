// The Lock Report chart's counts for fixed sets of listed rows: openings per
// day stacked by open type (quiet days between shown at 0, except over a
// span of years), per hour, and the ten users who opened most, ties by user
// number. Each chart is written out as text so that a case reads as what
// the chart shows.
#include "app/store/RecordChart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

struct Row {
  const char* time;
  const char* openType;
  std::int64_t user;
  const char* name;
};

// "2026-12-01 Password=2 IC card=1": a day and its stack, open types in
// legend order.
Strings Days(const TRecordChart& chart) {
  Strings days;
  for (const TDayOpenings& d : chart.days) {
    std::string line = d.day.toString("yyyy-MM-dd").toStdString();
    for (std::size_t k = 0; k < d.byOpenType.size(); ++k)
      line += " " + chart.openTypes[k].toStdString() + "=" + std::to_string(d.byOpenType[k]);
    days.push_back(line);
  }
  return days;
}

// "8:3": the hours with openings.
Strings Hours(const TRecordChart& chart) {
  Strings hours;
  for (std::size_t h = 0; h < chart.hours.size(); ++h)
    if (chart.hours[h] > 0) hours.push_back(std::to_string(h) + ":" + std::to_string(chart.hours[h]));
  return hours;
}

// "Li(5)=3": name, user number, openings.
Strings Users(const TRecordChart& chart) {
  Strings users;
  for (const TUserOpenings& u : chart.topUsers)
    users.push_back(u.name.toStdString() + "(" + std::to_string(u.userId) + ")=" + std::to_string(u.openings));
  return users;
}

TRecordChart ChartOf(const std::vector<Row>& rows) {
  TRecordChartCounter counter;
  for (const Row& r : rows) counter.Add(r.time, r.openType, r.user, r.name);
  return counter.Result();
}

struct Case {
  const char* what;
  std::vector<Row> rows;
  Strings days, hours, users;
  std::int64_t records;
};

// Twelve users, each opening as often as its number says, with 11 and 12
// tied at the top: ten of them are shown, ties by the lower number.
std::vector<Row> TwelveUsers() {
  static const char* const names[] = {"", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
  std::vector<Row> rows;
  for (int user = 1; user <= 12; ++user)
    for (int n = 0; n < std::min(user, 11); ++n) rows.push_back({"2026-12-01 09:00:00", "Password", user, names[user]});
  return rows;
}

const Case kCases[] = {
    {"a week with a quiet day, two open types, three users",
     {{"2026-12-01 08:05:00", "Password", 5, "Li"},
      {"2026-12-01 08:59:59", "IC card", 5, "Li"},
      {"2026-12-01 17:30:00", "Password", 7, "O'Neil"},
      {"2026-12-03 00:00:00", "Password", 9, ""},
      {"2026-12-03 23:59:59", "Fingerprint", 5, "Li"}},
     {"2026-12-01 Password=2 Fingerprint=0 IC card=1", "2026-12-02 Password=0 Fingerprint=0 IC card=0",
      "2026-12-03 Password=1 Fingerprint=1 IC card=0"},
     {"0:1", "8:2", "17:1", "23:1"},
     {"Li(5)=3", "O'Neil(7)=1", "(9)=1"},
     5},
    {"a month's end and a leap day, an open type the lookup table does not name",
     {{"2028-02-28 12:00:00", "", 1, "N"}, {"2028-03-01 12:00:00", "Password", 1, "N"}},
     {"2028-02-28 Password=0 =1", "2028-02-29 Password=0 =0", "2028-03-01 Password=1 =0"},
     {"12:2"},
     {"N(1)=2"},
     2},
    {"times that are no date-time count for their users alone",
     {{"", "Password", 3, "C"}, {"2026-13-01 10:00:00", "Password", 3, "C"}, {"2026-12-01 24:00:00", "Password", 3, "C"},
      {"2026-02-30 10:00:00", "Password", 4, "D"}, {"2026-12-01 10:00:00", "Password", 4, "D"}},
     {"2026-12-01 Password=1"},
     {"10:1"},
     {"C(3)=3", "D(4)=2"},
     5},
    {"a record of a lock whose clock held no date, years before the rest: only days with openings",
     {{"2000-01-01 00:00:00", "Password", 2, "B"}, {"2026-12-01 10:00:00", "Password", 2, "B"},
      {"2026-12-05 10:00:00", "Password", 2, "B"}},
     {"2000-01-01 Password=1", "2026-12-01 Password=1", "2026-12-05 Password=1"},
     {"0:1", "10:2"},
     {"B(2)=3"},
     3},
    {"twelve users: the ten who opened most, ties by the lower user number",
     TwelveUsers(),
     {"2026-12-01 Password=77"},
     {"9:77"},
     {"K(11)=11", "L(12)=11", "J(10)=10", "I(9)=9", "H(8)=8", "G(7)=7", "F(6)=6", "E(5)=5", "D(4)=4", "C(3)=3"},
     77},
    {"no rows", {}, {}, {}, {}, 0},
};

TEST(RecordChart, CountsEachSetOfRowsAsTheChartShowsThem) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const TRecordChart chart = ChartOf(c.rows);
    EXPECT_EQ(Days(chart), c.days);
    EXPECT_EQ(Hours(chart), c.hours);
    EXPECT_EQ(Users(chart), c.users);
    EXPECT_EQ(chart.records, c.records);
  }
}

// The span up to which quiet days are shown: a leap year's 366 days still
// fill, a span one day longer shows the days with openings only.
TEST(RecordChart, FillsQuietDaysUpToAYearApart) {
  const TRecordChart year = ChartOf({{"2028-01-01 10:00:00", "Password", 1, "A"}, {"2028-12-31 10:00:00", "Password", 1, "A"}});
  EXPECT_EQ(year.days.size(), 366u);
  const TRecordChart longer = ChartOf({{"2028-01-01 10:00:00", "Password", 1, "A"}, {"2029-01-01 10:00:00", "Password", 1, "A"}});
  EXPECT_EQ(longer.days.size(), 2u);
}

}  // namespace
}  // namespace orvo
