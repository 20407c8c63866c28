// Opens the backup list of 1,000,000 records (both joins, newest first) in
// the grid model and a table view, and prints the time to the first rows,
// the time to scroll to the last row, and the peak memory of each step.
//
//   bench_db_grid [ROWS] [FILE]
//
// FILE keeps the database for another run: an existing FILE is used as it
// is. Times are wall-clock seconds, with the process's CPU seconds beside
// them (the machine may be shared).

#include <QApplication>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ui/QueryTableModel.h"
#include "db/CreateDatabase.h"
#include "db/Database.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Stopwatch {
  Clock::time_point wall = Clock::now();
  std::clock_t cpu = std::clock();

  // "1.234 s (cpu 1.200 s)"
  std::string Text() const {
    const double w = std::chrono::duration<double>(Clock::now() - wall).count();
    const double c = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f s (cpu %.3f s)", w, c);
    return buffer;
  }
};

// A field of /proc/self/status in kB (VmHWM: peak resident size).
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

// Starts a new peak: the kernel sets VmHWM back to the current size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const char* kBackupList =
    "select ORVO_BACKUPRECORD.recordNo,ORVO_BACKUPRECORD.userId,ORVO_USERINFO.realname,"
    "ORVO_USERINFO.usersex,ORVO_BACKUPRECORD.opTime,ORVO_OPENTYPE.name_ENG as openType"
    " from (ORVO_BACKUPRECORD left join ORVO_USERINFO on ORVO_BACKUPRECORD.userId=ORVO_USERINFO.userName)"
    " left join ORVO_OPENTYPE on ORVO_OPENTYPE.typeid=ORVO_BACKUPRECORD.openType"
    " order by ORVO_BACKUPRECORD.opTime DESC";

// 1,000 users, and records by them (and by numbers nobody has), one every
// 37 seconds, with every open type and one the lock never names.
void Fill(const std::string& file, long rows) {
  auto c = orvo::db::Connection::Open(file, orvo::db::kInstalledKey);
  c->Execute("PRAGMA cache_size=-262144");  // 256 MB: the indexes grow fast this way
  orvo::db::Transaction t(*c);
  c->Execute(
      "insert into ORVO_USERINFO(userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited) "
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
      "select i, i, 'User ' || i, case i % 2 when 0 then 'Female' else 'Male' end, 0, '', 1, i % 15 + 1, 0 "
      "from n");
  c->Execute(
      "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(rows) +
      ") select i, i % 1100 + 1, datetime('2010-01-01 00:00:00', '+' || (i * 37) || ' seconds'), i % 8 + 1 "
      "from n");
  t.Commit();
}

void Paint(QTableView& view) {
  view.grab();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const bool keep = argc > 2;
  const fs::path dir = fs::temp_directory_path() / ("orvo-bench-db-" + std::to_string(getpid()));
  const std::string file = keep ? std::string(argv[2]) : (dir / "Orvo_Data.mdb").string();
  if (!keep) fs::create_directories(dir);
  if (!fs::exists(file)) {
    const Stopwatch made;
    orvo::db::CreateDatabase(file, orvo::db::kInstalledKey,
                             ReadFile(fs::path(ORVO_SCHEMA_DIR) / "schema.sql"));
    Fill(file, rows);
    std::printf("database with %ld backup records made: %s\n", rows, made.Text().c_str());
  }
  std::printf("database file: %.1f MB\n", static_cast<double>(fs::file_size(file)) / 1e6);

  {
    auto connection = orvo::db::Connection::Open(file, orvo::db::kInstalledKey);
    orvo::db::Query query(*connection);
    orvo::QueryTableModel model(query);
    model.SetBindings({{"recordNo", "Record No.", 80}, {"userId", "User No.", 70}, {"realName", "Name", 100},
                       {"userSex", "Sex", 60}, {"opTime", "Time", 140}, {"openType", "Open Type", 120}});
    QTableView view;
    model.ShowIn(view);
    view.resize(800, 600);
    view.show();
    Paint(view);

    ResetPeak();
    const long before = StatusKb("VmRSS");
    const Stopwatch open;
    query.SetSql(kBackupList);
    query.Open();
    const std::string opened = open.Text();
    view.grab();  // the first rows on screen, before the rest are counted
    const std::string painted = open.Text();
    QApplication::processEvents();  // the list counts its rows
    std::printf("open: %s\nfirst rows painted: %s; rows fetched: %lld\nall %lld rows counted: %s\n",
                opened.c_str(), painted.c_str(), static_cast<long long>(query.FetchedRowCount()),
                static_cast<long long>(query.RowCount()), open.Text().c_str());
    std::printf("  memory: before %ld kB, peak %ld kB (+%ld kB)\n", before, StatusKb("VmHWM"),
                StatusKb("VmHWM") - before);
    std::printf("  first row: %s  %s  %s\n", model.data(model.index(0, 0)).toString().toUtf8().constData(),
                model.data(model.index(0, 2)).toString().toUtf8().constData(),
                model.data(model.index(0, 4)).toString().toUtf8().constData());

    const Stopwatch scroll;
    view.scrollToBottom();
    Paint(view);
    std::printf("scroll to the last row: %s; rows fetched: %lld\n", scroll.Text().c_str(),
                static_cast<long long>(query.FetchedRowCount()));
    std::printf("  memory: peak %ld kB (+%ld kB, %.1f bytes a row)\n", StatusKb("VmHWM"),
                StatusKb("VmHWM") - before,
                1024.0 * static_cast<double>(StatusKb("VmHWM") - before) / static_cast<double>(rows));

    const Stopwatch back;
    view.scrollToTop();
    Paint(view);
    std::printf("scroll back to the first row: %s\n", back.Text().c_str());

    query.Close();
    std::printf("closed: memory now %ld kB\n", StatusKb("VmRSS"));
  }
  if (!keep) fs::remove_all(dir);
  return 0;
}
