// The database server beside the local file, the same work on each in one
// run, through the program's own store routines:
//
//   1. database time per stored record: blocks of 25 records stored as a
//      download stores them (TRecord::StoreRecords), one transaction a block;
//   2. BackupAllRecords of 10,000 new records into a backup table that
//      holds 1,000,000 rows already;
//   3. the first rows of that 1,000,000-row backup list (both joins, newest
//      first) on screen in the grid, and the list's count of all its rows.
//
//   bench_server [RECORDS]          (default 10000)
//
// The server is the one named by ORVO_TEST_SERVER (a libpq key=value text of
// a user that may create databases); scripts/bench-server.sh starts a private
// durable one and runs this. Each step runs three times, in turns of the two
// engines, as the machine may be shared; times are wall-clock with the
// process's CPU time beside them.

#include <QApplication>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "app/ui/QueryTableModel.h"
#include "common/IniFile.h"
#include "db/CreateDatabase.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stopwatch {
  Clock::time_point wall = Clock::now();
  std::clock_t cpu = std::clock();
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - wall).count(); }
  double CpuSeconds() const { return static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

// Record i of a download: a minute apart, after every row of the filled
// backup; round starts each run's records after the last run's.
orvo::TRecord BenchRecord(int round, int i) {
  orvo::TRecord r;
  r.recordNo = i + 1;
  r.userId = static_cast<std::uint16_t>(1 + i % 40);
  r.openType = static_cast<std::uint8_t>(1 + i % 7);
  r.opTime = QDateTime(QDate(2030 + round, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60LL * i);
  return r;
}

// Stores the records in blocks of 25; microseconds per record.
double StoreBlocks(orvo::TData& data, int round, int records) {
  orvo::TRecord().DeleteAllRecords();
  const Stopwatch w;
  for (int first = 0; first < records; first += 25) {
    // As ReadRecordBlock stores a block the lock sent.
    std::vector<orvo::TRecord> block;
    for (int i = first; i < first + 25 && i < records; ++i) block.push_back(BenchRecord(round, i));
    orvo::db::Transaction transaction(data.ADOConn());
    int stored = 0;
    orvo::TRecord().StoreRecords(block, stored);
    transaction.Commit();
  }
  return w.Seconds() / records * 1e6;
}

double Backup() {
  const Stopwatch w;
  orvo::BackupAllRecords();
  return w.Seconds();
}

struct ListTimes {
  double painted;  // the first rows on screen
  double counted;  // every row counted, as the list does once it shows
  double again;    // the first rows of the list opened once more (Refresh)
};

// From the call to the grid having painted its first rows, and to the list
// having counted all its rows.
ListTimes FirstRows(orvo::TData& data) {
  const auto q = data.NewQuery();
  orvo::QueryTableModel model(*q);
  model.SetBindings({{"recordNo", "record no"}, {"userid", "user id"}, {"realName", "name"},
                     {"userSex", "sex"}, {"opTime", "optime"}, {"openType", "open type"}});
  QTableView view;
  view.setModel(&model);
  view.resize(800, 600);
  view.show();
  QApplication::processEvents();
  const Stopwatch w;
  orvo::TRecord().OpenBackupList("", *q);
  view.grab();
  const double painted = w.Seconds();
  QApplication::processEvents();
  q->RowCount();
  const double counted = w.Seconds();
  // Opened again, as Refresh does: a server's list now finds its reading
  // connection made.
  q->Close();
  const Stopwatch again;
  orvo::TRecord().OpenBackupList("", *q);
  view.grab();
  return {painted, counted, again.Seconds()};
}

struct Engine {
  const char* name;
  bool server;
  std::unique_ptr<orvo::test::ServerDatabase> database;
  std::unique_ptr<orvo::test::ProgramFolder> folder;
};

// A data module on the engine's database, for one step.
std::unique_ptr<orvo::TData> Start(Engine& e) {
  // Each program folder points this process at itself while it lives.
  e.folder.reset();
  e.folder = std::make_unique<orvo::test::ProgramFolder>();
  if (e.server) {
    orvo::IniFile ini(*e.folder / "Orvo.ini");
    ini.WriteString("db", "server", e.database->Text());
    ini.WriteString("db", "station", "bench");
  } else {
    std::filesystem::copy_file(orvo::test::BuildProgramDir() / "../bench-server.mdb", *e.folder / "Orvo_Data.mdb");
  }
  std::string failure;
  auto data = orvo::TData::Create(&failure);
  if (!data) {
    std::fprintf(stderr, "%s: %s\n", e.name, failure.c_str());
    std::exit(1);
  }
  return data;
}

void Fill(orvo::TData& data, bool server) {
  data.ExecuteSQL(
      "insert into ORVO_USERINFO(userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited) "
      "values (1,1,'O''Neil','male',0,'',1,1,0),(2,2,'Li Ming','female',0,'',1,2,1)");
  if (server) {
    data.ADOConn().Execute(
        "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) select i, 1 + i % 40, "
        "timestamp '2020-01-01' + i * interval '1 minute', 1 + i % 7 from generate_series(1, 1000000) as i;"
        "analyze");
  } else {
    data.ExecuteSQL(
        "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
        "with recursive n(i) as (select 1 union all select i+1 from n limit 1000000) "
        "select i, 1 + i % 40, datetime('2020-01-01', '+' || i || ' minutes'), 1 + i % 7 from n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int records = argc > 1 ? std::stoi(argv[1]) : 10000;
  if (!orvo::test::HaveTestServer()) {
    std::fprintf(stderr, "ORVO_TEST_SERVER is not set: run scripts/bench-server.sh\n");
    return 2;
  }

  // The local file, filled once, copied afresh for each step.
  const auto file = orvo::test::BuildProgramDir() / "../bench-server.mdb";
  std::filesystem::remove(file);
  orvo::test::MakeDatabase(file, orvo::db::kInstalledKey);
  Engine engines[] = {{"local file", false, nullptr, nullptr}, {"server", true, nullptr, nullptr}};
  engines[1].database = std::make_unique<orvo::test::ServerDatabase>();
  for (Engine& e : engines) {
    const Stopwatch w;
    {
      if (!e.server) {
        e.folder = std::make_unique<orvo::test::ProgramFolder>();
        orvo::IniFile(*e.folder / "Orvo.ini").WriteString("db", "dbpath", file.string());
      }
      auto data = e.server ? Start(e) : orvo::TData::Create();
      Fill(*data, e.server);
    }
    std::printf("(filling the %s's backup with 1,000,000 rows: %.1f s)\n", e.name, w.Seconds());
  }

  std::printf("%-44s %14s %14s %8s\n", "", "local file", "server", "ratio");
  auto row = [](const char* what, double file, double server, const char* unit) {
    std::printf("%-44s %11.3f %-2s %11.3f %-2s %8.2f\n", what, file, unit, server, unit, server / file);
  };
  for (int run = 1; run <= 3; ++run) {
    double perRecord[2], backup[2];
    ListTimes first[2];
    for (int k = 0; k < 2; ++k) {
      Engine& e = engines[k];
      const auto data = Start(e);
      perRecord[k] = StoreBlocks(*data, run, records);
      backup[k] = Backup();
      first[k] = FirstRows(*data);
      // The server's backup goes back to its million for the next run (the
      // file is copied afresh).
      if (e.server) data->ExecuteSQL("delete from ORVO_BACKUPRECORD where opTime >= '2030-01-01 00:00:00'");
    }
    std::printf("run %d\n", run);
    row("database time per stored record", perRecord[0], perRecord[1], "us");
    row(("BackupAllRecords: " + std::to_string(records) + " new into 1,000,000").c_str(), backup[0], backup[1], "s");
    row("backup list of 1,000,000: first rows on screen", first[0].painted, first[1].painted, "s");
    row("backup list of 1,000,000: all rows counted", first[0].counted, first[1].counted, "s");
    row("backup list opened again: first rows", first[0].again, first[1].again, "s");
  }
  std::filesystem::remove(file);
  return 0;
}
