// The report windows over a large database, in a fresh program folder:
//
//   1. the Lock Report window's query of one month (about 30,000 of
//      1,000,000 backup records), up to its first rows painted in the grid,
//      with both edits empty and with a name;
//   2. Clear DB of that month through the window (the question answered
//      at once), and the record store's deletion alone;
//   3. the User Report window's query of 10,000 users, up to its first rows
//      painted.
//
//   bench_reports [RUNS]      (default 3)
//
// Each figure is taken RUNS times, as the machine may be shared. Times are
// wall-clock, with the process's CPU time beside them.

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "app/ui/widgets/TLabeledEdit.h"
#include "app/windows/UniLockReport.h"
#include "app/windows/UniUserReport.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/TestDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stopwatch {
  Clock::time_point wall = Clock::now();
  std::clock_t cpu = std::clock();

  double Seconds() const { return std::chrono::duration<double>(Clock::now() - wall).count(); }
  double CpuSeconds() const { return static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

void Report(const std::string& what, const Stopwatch& w) {
  std::printf("%-62s %8.1f ms (cpu %.1f ms)\n", what.c_str(), w.Seconds() * 1e3, w.CpuSeconds() * 1e3);
}

std::int64_t Count(orvo::TData& data, const std::string& sql) {
  const auto q = data.NewQuery();
  data.OpenQuery(sql, *q);
  return q->At(0, 0).AsInteger();
}

// The month the lock report lists.
constexpr const char* kMonthStart = "2023-03-01 00:00:00";
constexpr const char* kMonthEnd = "2023-03-31 00:00:00";

// 10,000 users named "User 1" to "User 10000", and 1,000,000 backup records
// one every 87 seconds from 2021-01-01 (about 30,000 a month) by 1,100 user
// numbers, some of which nobody has, with every open type.
void Fill(orvo::TData& data) {
  orvo::db::Connection& c = data.ADOConn();
  orvo::db::Transaction t(c);
  c.Execute(
      "insert into ORVO_USERINFO(userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited) "
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
      "select i, i, 'User ' || i, case i % 2 when 0 then 'female' else 'male' end, 0, '', 1, i % 15 + 1, "
      "i % 3 from n");
  c.Execute(
      "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
      "select i % 65536, i % 1100 + 1, datetime('2021-01-01 00:00:00', '+' || (i * 87) || ' seconds'), "
      "i % 8 + 1 from n");
  // The month kept aside, to be put back after each Clear DB.
  c.Execute("create table BENCH_MONTH as select * from ORVO_BACKUPRECORD where opTime>='" +
            std::string(kMonthStart) + "' and opTime<='" + kMonthEnd + "'");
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

// Clicks Query and paints the grid; returns the time to the painted rows.
template <class Window>
Stopwatch QueryAndPaint(Window& w) {
  auto* grid = w.template findChild<QTableView*>("DBGrid1");
  Stopwatch s;
  w.template findChild<QPushButton*>("btnQuery")->click();
  grid->grab();  // the first rows painted
  QApplication::processEvents();
  return s;
}

void LockReport(orvo::TData& data, int runs) {
  orvo::TfrmLockReport w;
  w.resize(1000, 700);
  w.show();
  QApplication::processEvents();
  SetRange(w);
  for (const char* name : {"", "User 12"}) {
    w.findChild<orvo::TLabeledEdit*>("eUserName")->setText(name);
    for (int run = 1; run <= runs; ++run) {
      const Stopwatch s = QueryAndPaint(w);
      Report("lock report, a month" + std::string(*name ? ", name \"" + std::string(name) + "\"" : "") + ": " +
                 std::to_string(w.ReportQuery().RowCount()) + " rows (run " + std::to_string(run) + ")",
             s);
    }
  }

  w.findChild<orvo::TLabeledEdit*>("eUserName")->setText("");
  for (int run = 1; run <= runs; ++run) {
    QueryAndPaint(w);
    const std::int64_t listed = w.ReportQuery().RowCount();
    const std::int64_t before = Count(data, "select count(*) from ORVO_BACKUPRECORD");
    Stopwatch s;
    {
      orvo::test::NoticeLog yes(true);
      w.findChild<QPushButton*>("btnClear")->click();
    }
    const std::int64_t gone = before - Count(data, "select count(*) from ORVO_BACKUPRECORD");
    Report("Clear DB of the month through the window: " + std::to_string(gone) + " of " +
               std::to_string(listed) + " listed (run " + std::to_string(run) + ")",
           s);
    data.ADOConn().Execute("insert into ORVO_BACKUPRECORD select * from BENCH_MONTH");
  }

  const std::string month = " ORVO_BACKUPRECORD.opTime>='" + std::string(kMonthStart) +
                            "' and ORVO_BACKUPRECORD.opTime<='" + kMonthEnd + "'";
  for (int run = 1; run <= runs; ++run) {
    Stopwatch s;
    const std::int64_t gone = orvo::TRecord().DeleteBackupList(month);
    Report("the store's deletion of the month alone: " + std::to_string(gone) + " rows (run " +
               std::to_string(run) + ")",
           s);
    data.ADOConn().Execute("insert into ORVO_BACKUPRECORD select * from BENCH_MONTH");
  }
}

void UserReport(int runs) {
  orvo::TfrmUserReport w;
  w.resize(1000, 700);
  w.show();
  QApplication::processEvents();
  for (int run = 1; run <= runs; ++run) {
    const Stopwatch s = QueryAndPaint(w);
    Report("user report, every user: " + std::to_string(w.ReportQuery().RowCount()) + " rows (run " +
               std::to_string(run) + ")",
           s);
  }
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

  Stopwatch fill;
  Fill(*data);
  Report("(10,000 users and 1,000,000 backup records stored)", fill);

  LockReport(*data, runs);
  UserReport(runs);
  return 0;
}
