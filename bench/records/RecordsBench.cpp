// What a record download costs besides the lock's waits, and the backup at
// its end, on the installed database in a fresh program folder:
//
//   1. database time per stored record: blocks of 25 records stored as a
//      download stores them (one transaction a block), and the list
//      reopened after each block as the window shows it;
//   2. BackupAllRecords of 10,000 new records into a backup table that
//      already holds 1,000,000 rows, and again when all are kept already;
//   3. opening the backup list of those rows (both joins, newest first);
//   4. a download of 10,000 records from orvo-locksim with s_readRecord at
//      10 ms through the Lock Record window, against its floor of 400 waits;
//      and the same blocks read by the store alone.
//
//   bench_records [RECORDS [JOURNAL_MODE]]      (default 10000, the database's own mode)
//
// JOURNAL_MODE (wal, persist, truncate, delete) is set on the program's
// connection first, to compare: each block's commit costs the journal's
// file operations, which in the default mode include creating and deleting
// the journal file.
//
// Times are wall-clock, with the process's CPU time beside them (the machine
// may be shared).

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/ui/Translation.h"
#include "app/ui/QueryTableModel.h"
#include "app/store/UniData.h"
#include "app/store/RecordDownload.h"
#include "app/store/UniRecord.h"
#include "app/windows/UniLockRecord.h"
#include "devlink/QXData.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/TestDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stopwatch {
  Clock::time_point wall = Clock::now();
  std::clock_t cpu = std::clock();

  double Seconds() const { return std::chrono::duration<double>(Clock::now() - wall).count(); }
  double CpuSeconds() const { return static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

void Report(const char* what, const Stopwatch& w) {
  std::printf("%-58s %8.3f s (cpu %.3f s)\n", what, w.Seconds(), w.CpuSeconds());
}

std::int64_t Count(orvo::TData& data, const std::string& table) {
  const auto q = data.NewQuery();
  data.OpenQuery("select count(*) from " + table, *q);
  return q->At(0, 0).AsInteger();
}

// Record i of the bench: a time a minute apart from the others, after every
// row of the filled backup table.
orvo::TRecord BenchRecord(int i) {
  orvo::TRecord r;
  r.recordNo = i + 1;
  r.userId = static_cast<std::uint16_t>(1 + i % 40);
  r.openType = static_cast<std::uint8_t>(1 + i % 7);
  r.opTime = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60LL * i);
  return r;
}

void StoreBlocks(orvo::TData& data, int records) {
  constexpr int kBlock = 25;
  double listSeconds = 0;
  Stopwatch all;
  for (int first = 0; first < records; first += kBlock) {
    {
      orvo::db::Transaction transaction(data.ADOConn());
      for (int i = first; i < first + kBlock && i < records; ++i) BenchRecord(i).InsertRecord();
      transaction.Commit();
    }
    const Stopwatch list;
    orvo::TRecord().OpenRecordList(data.qryRecord, 0);
    data.qryRecord.Last();
    data.qryRecord.At(data.qryRecord.CurrentRow(), 0);  // the row the grid shows
    listSeconds += list.Seconds();
  }
  const double total = all.Seconds();
  std::printf("%-58s %8.1f us (cpu for all: %.3f s)\n", "database time per stored record (inserts)",
              (total - listSeconds) / records * 1e6, all.CpuSeconds());
  std::printf("%-58s %8.1f us\n", "  and with the list reopened after every block", total / records * 1e6);
  std::printf("%-58s %8.3f s\n", "  list reopened after all blocks, together", listSeconds);
}

void FillBackup(orvo::TData& data, int rows) {
  data.ExecuteSQL(
      "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
      "with recursive n(i) as (select 1 union all select i+1 from n limit " +
      std::to_string(rows) +
      ") select i, 1 + i % 40, datetime('2020-01-01', '+' || i || ' minutes'), 1 + i % 7 from n");
}

void Backup(orvo::TData& data) {
  const std::int64_t before = Count(data, "ORVO_BACKUPRECORD");
  Stopwatch w;
  orvo::BackupAllRecords();
  char what[96];
  std::snprintf(what, sizeof what, "BackupAllRecords: %lld new into %lld rows",
                static_cast<long long>(Count(data, "ORVO_BACKUPRECORD") - before),
                static_cast<long long>(before));
  Report(what, w);
  Stopwatch again;
  orvo::BackupAllRecords();
  Report("BackupAllRecords again: every record kept already", again);
}

void OpenBackupList(orvo::TData& data) {
  const auto q = data.NewQuery();
  orvo::QueryTableModel model(*q);
  model.SetBindings({{"recordNo", "record no"}, {"userid", "user id"}, {"realName", "name"},
                     {"userSex", "sex"}, {"opTime", "optime"}, {"openType", "open type"}});
  QTableView view;
  view.setModel(&model);
  view.resize(800, 600);
  view.show();
  Stopwatch w;
  orvo::TRecord().OpenBackupList("", *q);
  view.grab();  // the grid paints its first rows
  Report("open the backup list: its first rows in the grid", w);
  QApplication::processEvents();  // then the list counts its rows
  char what[96];
  std::snprintf(what, sizeof what, "  and all %lld rows counted", static_cast<long long>(q->RowCount()));
  Report(what, w);
}

void DownloadThroughTheWindow(int records) {
  orvo::TfrmLockRecord w;
  w.show();
  QApplication::processEvents();
  w.findChild<QRadioButton*>("rbAll")->click();
  Stopwatch tip;
  double tipSeconds = -1;
  orvo::test::NoticeLog notices;
  QTimer probe;
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (tipSeconds < 0 && QApplication::activeModalWidget()) tipSeconds = tip.Seconds();
  });
  probe.start();
  Stopwatch all;
  w.findChild<QPushButton*>("btnDownload")->click();
  const double blocks = (records + 24) / 25.0;
  std::printf("%-58s %8.3f s   floor %.3f s (%.0f waits of 10 ms): %.2f x\n",
              "download through the window, up to its notice", tipSeconds, blocks * 0.010, blocks,
              tipSeconds / (blocks * 0.010));
  Report("  the whole click, with the backup", all);
  std::printf("  notice: %s\n", notices.Messages().join(", ").toStdString().c_str());
}

void DownloadThroughTheStore(int records) {
  Stopwatch w;
  const orvo::TRecordDownloadResult result = orvo::DownloadRecords(0, 500000);
  if (result.status == orvo::kStatusConnectionFailed) {
    std::printf("the simulated lock did not answer\n");
    return;
  }
  const double blocks = (records + 24) / 25.0;
  std::printf("%-58s %8.3f s   floor %.3f s: %.2f x\n", "the same download by the store routine alone",
              w.Seconds(), blocks * 0.010, w.Seconds() / (blocks * 0.010));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int records = argc > 1 ? std::stoi(argv[1]) : 10000;

  orvo::test::ProgramFolder folder;
  orvo::test::InstallDatabase(folder);
  const auto data = orvo::TData::Create();
  if (!data) return 1;

  if (argc > 2) data->ExecuteSQL(std::string("pragma journal_mode=") + argv[2]);
  {
    const auto q = data->NewQuery();
    data->OpenQuery("pragma journal_mode", *q);
    std::printf("journal mode: %s\n", q->At(0, 0).AsText().c_str());
  }

  StoreBlocks(*data, records);

  Stopwatch fill;
  FillBackup(*data, 1000000);
  Report("(filling the backup table with 1,000,000 rows)", fill);
  Backup(*data);
  OpenBackupList(*data);

  // The download adds the lock's records to the same tables.
  orvo::test::LockSimProcess sim({"--records", std::to_string(records)});
  folder.MapPort(1, sim.PtyPath());
  folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=10\ns_readRecord=10\n");
  orvo::ReloadLinkSettings();
  // The machine may be shared: each download runs three times, in turns.
  for (int run = 1; run <= 3; ++run) {
    std::printf("run %d\n", run);
    DownloadThroughTheWindow(records);
    DownloadThroughTheStore(records);
  }
  return 0;
}
