// Figures of the report library over a real database of lock records:
//   - the XLS export of 65,535 rows of the record list (one full sheet):
//     time and peak memory (targets: under 3 s, under 200 MB);
//   - the time from running the statement of a 10,000-row record list to the
//     first page of its preview on screen (target: under 2 s).
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>

#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "reportlib/engine/Report.h"
#include "reportlib/library/DbDataset.h"
#include "reportlib/ui/EngineTexts.h"
#include "reportlib/ui/PreviewWindow.h"
#include "reportlib/xls/XlsExport.h"

namespace fs = std::filesystem;
using namespace orvo;

namespace {

const char* kRecordList =
    "select ORVO_BACKUPRECORD.recordNo,ORVO_BACKUPRECORD.userId,ORVO_USERINFO.realname,"
    "ORVO_USERINFO.usersex,ORVO_BACKUPRECORD.opTime,ORVO_OPENTYPE.name_ENG as openType,ORVO_LOCK.lockName"
    " from ((ORVO_BACKUPRECORD left join ORVO_USERINFO on "
    "ORVO_BACKUPRECORD.userId=ORVO_USERINFO.userName)"
    " left join ORVO_OPENTYPE on ORVO_OPENTYPE.typeid=ORVO_BACKUPRECORD.openType)"
    " left join ORVO_LOCK on ORVO_LOCK.lockId=ORVO_BACKUPRECORD.lockId"
    " order by ORVO_BACKUPRECORD.opTime DESC";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// 200 users with Chinese and English names, and `records` backup records.
void FillDatabase(db::Connection& c, int records) {
  db::Transaction t(c);
  std::string users = "insert into ORVO_USERINFO(userid,userName,realName,userSex,psd,fingerMark,"
                      "thetime,userType,limited) values";
  for (int u = 1; u <= 200; ++u)
    users += (u > 1 ? "," : "") + std::string("(") + std::to_string(u) + "," + std::to_string(u) +
             (u % 2 ? ",'张伟" : ",'Smith ") + std::to_string(u) + "','" + (u % 2 ? "男" : "女") +
             "',0,'',1,1,0)";
  c.Execute(users);
  for (int start = 1; start <= records; start += 1000) {
    std::string sql = "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values";
    for (int i = start; i < start + 1000 && i <= records; ++i) {
      char row[96];
      std::snprintf(row, sizeof row, "%s(%d,%d,'2024-%02d-%02d %02d:%02d:%02d',%d)",
                    i > start ? "," : "", i, i % 200 + 1, i % 12 + 1, i % 28 + 1, i % 24,
                    i % 60, (i / 60) % 60, i % 4 + 1);
      sql += row;
    }
    c.Execute(sql);
  }
  t.Commit();
}

long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Starts the peak memory anew, so a figure shows what one step needed.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::unique_ptr<db::Connection> NewDatabase(const fs::path& file, int records) {
  db::CreateDatabase(file.string(), db::kInstalledKey, ReadFile(fs::path(ORVO_SCHEMA_DIR) / "schema.sql"));
  auto c = db::Connection::Open(file.string(), db::kInstalledKey);
  FillDatabase(*c, records);
  return c;
}

// The record list run and laid out with the English record template, as
// the report library does it for a call.
struct PreparedRecordReport {
  explicit PreparedRecordReport(db::Connection& c) : query(c) {
    query.SetSql(kRecordList);
    query.Open();
    dataset.SetName("frxDBDataset1");
    dataset.SetQuery(&query);
    report.SetMainDataset(&dataset);
    report.LoadFromFile(fs::path(ORVO_SOURCE_DATA_DIR) / "eng/lockrecord.fr3");
    report.Prepare();
  }

  db::Query query;
  report::DbDataset dataset;
  report::Report report;
};

void XlsExportFigures(const fs::path& folder) {
  constexpr int kRows = 65535;
  auto c = NewDatabase(folder / "xls.mdb", kRows);
  ResetPeakRss();
  const long before = PeakRssKb();
  QElapsedTimer timer;
  timer.start();
  PreparedRecordReport prepared(*c);
  report::Report& report = prepared.report;
  const qint64 layout = timer.elapsed();
  report::xls::XlsExport().Export(report.PreparedPages(), {}, folder / "records.xls");
  const qint64 total = timer.elapsed();
  std::printf("XLS export of %d record rows: %lld ms (statement and layout %lld ms), "
              "peak memory %.1f MB (process %.1f MB before), file %.1f MB\n",
              kRows, static_cast<long long>(total), static_cast<long long>(layout),
              PeakRssKb() / 1024.0, before / 1024.0,
              fs::file_size(folder / "records.xls") / 1048576.0);
}

// Tells when the page view has painted for the first time.
class FirstPaint : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->objectName() == "pageView") painted = true;
    return false;
  }
};

void PreviewFigures(const fs::path& folder) {
  constexpr int kRows = 10000;
  auto c = NewDatabase(folder / "preview.mdb", kRows);
  FirstPaint firstPaint;
  qApp->installEventFilter(&firstPaint);
  QElapsedTimer timer;
  timer.start();
  PreparedRecordReport prepared(*c);
  report::Report& report = prepared.report;
  report::xls::XlsExport exporter;
  report::PreviewWindow preview(report.PreparedPages(), exporter, report::EnglishTexts());
  preview.show();
  while (!firstPaint.painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();  // the paint itself
  std::printf("Preview of %d record rows: first page shown after %lld ms (%d pages)\n", kRows,
              static_cast<long long>(timer.elapsed()), report.PreparedPages().PageCount());
  qApp->removeEventFilter(&firstPaint);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("orvo-reportbench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  XlsExportFigures(folder);
  PreviewFigures(folder);
  fs::remove_all(folder);
  return 0;
}
