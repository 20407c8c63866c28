// The Lock Report's chart of one month among 1,000,000 backup records (about
// 30,000 rows), in a fresh program folder, through the window:
//
//   list   Query clicked until the grid has painted its first rows, the
//          chart page hidden (the list's own time, as the operator sees it);
//   chart  the chart page shown until the three pictures are painted: every
//          listed row read and counted, the series built and drawn; and of
//          that, reading and counting the rows alone.
//
// The goal: the chart within twice the list's time to its first rows. The
// list's time to idle, its rows counted by a statement of the engine's, is
// printed beside it: the chart cannot count the rows faster than the
// engine does.
//
//   bench_chart [RUNS]      (default 3)
//
// Each figure is taken RUNS times, as the machine may be shared; the ratio
// is that of the best times. Times are wall-clock, with the process's CPU
// time beside them.

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "app/store/RecordChart.h"
#include "app/store/UniData.h"
#include "app/windows/LockReportChart.h"
#include "app/windows/UniLockReport.h"
#include "tests/support/TestDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stopwatch {
  Clock::time_point wall = Clock::now();
  std::clock_t cpu = std::clock();

  double Ms() const { return std::chrono::duration<double>(Clock::now() - wall).count() * 1e3; }
  double CpuMs() const { return static_cast<double>(std::clock() - cpu) * 1e3 / CLOCKS_PER_SEC; }
};

void Report(const std::string& what, const Stopwatch& w) {
  std::printf("%-62s %8.1f ms (cpu %.1f ms)\n", what.c_str(), w.Ms(), w.CpuMs());
}

constexpr const char* kMonthStart = "2023-03-01 00:00:00";
constexpr const char* kMonthEnd = "2023-03-31 23:59:59";

// 1,100 named users, and 1,000,000 backup records one every 87 seconds from
// 2021-01-01 (about 30,000 a month) by 1,100 user numbers, with every open
// type and one code that the lookup table does not name.
void Fill(orvo::TData& data) {
  orvo::db::Connection& c = data.ADOConn();
  orvo::db::Transaction t(c);
  c.Execute(
      "insert into ORVO_USERINFO(userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited) "
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1100) "
      "select i, i, 'User ' || i, '', 0, '', 1, 1, 0 from n");
  c.Execute(
      "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
      "select i % 65536, i % 1100 + 1, datetime('2021-01-01 00:00:00', '+' || (i * 87) || ' seconds'), "
      "i % 8 + 1 from n");
  t.Commit();
}

void SetRange(orvo::TfrmLockReport& w) {
  const auto start = QDateTime::fromString(kMonthStart, "yyyy-MM-dd HH:mm:ss");
  const auto end = QDateTime::fromString(kMonthEnd, "yyyy-MM-dd HH:mm:ss");
  w.findChild<QDateEdit*>("dtpStartDate")->setDate(start.date());
  w.findChild<QTimeEdit*>("dtpStartTime")->setTime(start.time());
  w.findChild<QDateEdit*>("dtpEndDate")->setDate(end.date());
  w.findChild<QTimeEdit*>("dtpEndTime")->setTime(end.time());
}

struct Run {
  double list;      // to its first rows
  double listIdle;  // and its rows counted
  double chart;
};

// Query clicked with the list shown, until the grid has painted its first
// rows, and until idle, once the list has counted its rows.
std::pair<double, double> ListFirstRows(orvo::TfrmLockReport& w, const std::string& suffix) {
  auto* chart = w.findChild<QPushButton*>("btnChart");
  if (chart->isChecked()) chart->click();
  QApplication::processEvents();
  const Stopwatch list;
  w.findChild<QPushButton*>("btnQuery")->click();
  w.findChild<QTableView*>("DBGrid1")->grab();
  const double ms = list.Ms();
  Report("list: Query to its first rows painted" + suffix, list);
  QApplication::processEvents();
  Report("  and until idle, its rows counted", list);
  return {ms, list.Ms()};
}

Run OneRun(orvo::TfrmLockReport& w, int run) {
  auto* chart = w.findChild<orvo::TLockReportChart*>("chtRecords");
  const std::string suffix = " (run " + std::to_string(run) + ")";

  const auto [listMs, listIdleMs] = ListFirstRows(w, suffix);
  const Stopwatch drawn;
  w.findChild<QPushButton*>("btnChart")->click();  // the chart in place of the list: counted and drawn
  chart->Picture();  // the three pictures painted
  Report("chart: shown to its pictures painted, " + std::to_string(chart->Counts().records) + " rows" + suffix,
         drawn);
  const double chartMs = drawn.Ms();

  // Query clicked with the chart shown, until all is painted and idle.
  const Stopwatch both;
  w.findChild<QPushButton*>("btnQuery")->click();
  chart->Picture();
  QApplication::processEvents();
  Report("Query with the chart shown, to its pictures painted and idle" + suffix, both);

  // The same list once more, and its rows read and counted alone.
  ListFirstRows(w, suffix);
  const Stopwatch counting;
  const orvo::TRecordChart counts = orvo::CountListedRecords(w.ReportQuery());
  Report("  of the chart's time: the rows read and counted" + suffix, counting);
  return {listMs, listIdleMs, chartMs};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::stoi(argv[1]) : 3;

  orvo::test::ProgramFolder folder;
  orvo::test::InstallDatabase(folder);
  const auto data = orvo::TData::Create();
  if (!data) return 1;
  orvo::LanguageChoice = 1;

  const Stopwatch fill;
  Fill(*data);
  Report("(1,100 users and 1,000,000 backup records stored)", fill);

  orvo::TfrmLockReport w;
  w.resize(1280, 800);
  w.show();
  QApplication::processEvents();
  SetRange(w);
  Run best{1e300, 1e300, 1e300};
  for (int run = 1; run <= runs; ++run) {
    const Run r = OneRun(w, run);
    best = {std::min(best.list, r.list), std::min(best.listIdle, r.listIdle), std::min(best.chart, r.chart)};
  }
  std::printf("best: list to its first rows %.1f ms, and counted %.1f ms; chart %.1f ms\n", best.list, best.listIdle,
              best.chart);
  std::printf("the chart takes %.2f x the list's time to its first rows (goal: 2 x at most), %.2f x its time to idle\n",
              best.chart / best.list, best.chart / best.listIdle);
  return 0;
}
