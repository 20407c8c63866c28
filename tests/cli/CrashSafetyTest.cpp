// Nothing lost when the program dies or the disk fails, tried with the real
// program the way a scheduled job runs it: orvo-cli (the same download code
// as the Lock Record window) in its own process against the simulated lock,
// killed with SIGKILL in the middle of a download and in the middle of the
// backup, or running out of disk space while it stores the blocks. Started
// again, it must leave every record of the lock in the backup exactly once
// and a database that passes the engine's integrity check.
#include <gtest/gtest.h>

#include <QProcess>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/IniFile.h"
#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/SiteLocks.h"
#include "tests/support/TestDatabase.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

constexpr int kRecords = 10000;

class CrashSafetyTest : public ::testing::Test {
 protected:
  CrashSafetyTest() : sim({"--records", std::to_string(kRecords)}) {
    database = test::InstallDatabase(folder);
    folder.MapPort(1, sim.PtyPath());
    folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=20\ns_readRecord=2\n");
  }

  // orvo-cli download --all in its own process, its protocol log in trace;
  // `wrap` runs it through a shell line (for limits), "$@" being orvo-cli
  // and its arguments.
  QProcess* Start(const std::string& trace, const std::string& wrap = "") {
    auto* p = new QProcess;
    processes.emplace_back(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ORVO_PROGRAM_DIR");
    p->setProcessEnvironment(env);
    const QString cli = QString::fromStdString((test::BuildProgramDir() / "orvo-cli").string());
    const QStringList args = {"--folder", QString::fromStdString(folder.Path().string()), "download", "--all",
                              "--trace", QString::fromStdString(trace)};
    if (wrap.empty()) {
      p->start(cli, args);
    } else {
      p->start("bash", QStringList{"-c", QString::fromStdString(wrap), "orvo-cli", cli} + args);
    }
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }

  // Waits until the protocol log holds `count` lines containing `what`.
  static bool WaitForLines(const std::string& trace, const std::string& what, int count) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(trace);
      int n = 0;
      for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos) ++n;
      if (n >= count) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  static void Kill(QProcess* p) {
    ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
    p->waitForFinished(10000);
  }

  int RunToEnd() {
    QProcess* p = Start((folder / "last.log").string());
    EXPECT_TRUE(p->waitForFinished(120000));
    if (p->exitCode() != 0) ADD_FAILURE() << p->readAllStandardError().toStdString();
    return p->exitCode();
  }

  std::int64_t Scalar(const std::string& sql) const {
    auto connection = db::Connection::Open(database.string(), db::kInstalledKey);
    db::Query q(*connection);
    q.SetSql(sql);
    q.Open();
    return q.At(0, 0).AsInteger();
  }

  std::string LastRecord() const { return test::FolderLockNext(database); }

  // Every record of the lock once in the backup, beside the rows kept from
  // before, and a sound file (checked by the engine's own command-line tool).
  void ExpectEveryRecordOnceAndASoundFile(std::int64_t before) const {
    EXPECT_EQ(Scalar("select count(*) from ORVO_BACKUPRECORD"), before + kRecords);
    EXPECT_EQ(Scalar("select count(*) from (select 1 from ORVO_BACKUPRECORD group by userId, opTime, openType "
                     "having count(*) > 1)"),
              0);
    QProcess check;
    check.start("sqlcipher", {QString::fromStdString(database.string())});
    check.write(QByteArray("PRAGMA key='") + db::kInstalledKey + "';\nPRAGMA integrity_check;\n");
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).trimmed().split('\n').last(), "ok");
  }

  test::ProgramFolder folder;
  test::LockSimProcess sim;
  std::filesystem::path database;
  std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(CrashSafetyTest, KilledInTheDownloadAndInTheBackupItLosesNothingAndStoresNothingTwice) {
  // Rows from earlier years make the backup's duplicate test real work.
  {
    auto c = db::Connection::Open(database.string(), db::kInstalledKey);
    c->ExecuteOne(
        "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) "
        "with recursive n(i) as (select 1 union all select i+1 from n limit 300000) "
        "select i, 1 + i % 40, datetime('2010-01-01', '+' || i || ' minutes'), 1 + i % 7 from n");
  }
  const std::int64_t before = Scalar("select count(*) from ORVO_BACKUPRECORD");

  // In the middle of the blocks.
  const std::string first = (folder / "first.log").string();
  QProcess* download = Start(first);
  ASSERT_TRUE(WaitForLines(first, "reply ReadRecord", 100));
  Kill(download);
  EXPECT_EQ(LastRecord(), "");  // nothing remembered: the next download reads them again
  EXPECT_EQ(Scalar("select count(*) from ORVO_BACKUPRECORD"), before);

  // Once the lock has sent its last block: the backup is under way.
  const std::string second = (folder / "second.log").string();
  download = Start(second);
  ASSERT_TRUE(WaitForLines(second, "sent  EndCommand", 1));
  Kill(download);
  const std::int64_t afterKill = Scalar("select count(*) from ORVO_BACKUPRECORD");
  RecordProperty("second kill", afterKill == before ? "in the backup" : "after the backup");
  if (afterKill == before) {
    EXPECT_EQ(LastRecord(), "");  // killed in the backup: none of it, nothing remembered
  } else {
    // The backup had committed a moment before the kill: all of it.
    EXPECT_EQ(afterKill, before + kRecords);
  }

  // Started again, it downloads again and the backup ends complete.
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(LastRecord(), std::to_string(kRecords + 1));
  ExpectEveryRecordOnceAndASoundFile(before);
}

TEST_F(CrashSafetyTest, ADiskThatFillsUpDuringTheDownloadLosesNothing) {
  // The file may grow by little more than its pages: a disk nearly full.
  const auto size = std::filesystem::file_size(database);
  const std::string limitKb = std::to_string(size / 1024 + 64);
  QProcess* full = Start((folder / "full.log").string(), "trap '' XFSZ; ulimit -f " + limitKb + "; exec \"$@\"");
  ASSERT_TRUE(full->waitForFinished(120000));
  const std::string err = full->readAllStandardError().toStdString();
  EXPECT_EQ(full->exitCode(), 7) << err;  // a database error, no success
  EXPECT_NE(err.find("database error"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // one clear line
  EXPECT_EQ(LastRecord(), "");
  EXPECT_EQ(Scalar("select count(*) from ORVO_BACKUPRECORD"), 0);

  // With room again, the same download completes.
  EXPECT_EQ(RunToEnd(), 0);
  ExpectEveryRecordOnceAndASoundFile(0);
}

// A disk of its own for the database, mounted for the test (root only).
class Disk {
 public:
  explicit Disk(std::filesystem::path at) : at_(std::move(at)) {
    std::filesystem::create_directories(at_);
    mounted_ = Run("mount -t tmpfs -o size=64m tmpfs '" + at_.string() + "'");
  }
  ~Disk() {
    if (mounted_) Run("umount '" + at_.string() + "'");
  }
  bool Mounted() const { return mounted_; }
  bool ReadOnly(bool on) { return Run("mount -o remount," + std::string(on ? "ro" : "rw") + " '" + at_.string() + "'"); }

 private:
  static bool Run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }
  std::filesystem::path at_;
  bool mounted_ = false;
};

TEST_F(CrashSafetyTest, ADatabaseOnAReadOnlyDiskGivesAClearErrorAndLosesNothing) {
  Disk disk(folder / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a disk for the database needs root";
  const auto moved = folder / "disk" / "Orvo_Data.mdb";
  std::filesystem::copy_file(database, moved);
  database = moved;
  folder.WriteFile("Orvo.ini", "[db]\ndbpath=" + moved.string() + "\n");
  ASSERT_TRUE(disk.ReadOnly(true));

  QProcess* p = Start((folder / "ro.log").string());
  ASSERT_TRUE(p->waitForFinished(60000));
  const std::string err = p->readAllStandardError().toStdString();
  EXPECT_EQ(p->exitCode(), 7) << err;
  EXPECT_NE(err.find("Read-only file system"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;

  // The number lives in the database, read once it may be opened again.
  ASSERT_TRUE(disk.ReadOnly(false));
  EXPECT_EQ(LastRecord(), "");
  EXPECT_EQ(RunToEnd(), 0);
  ExpectEveryRecordOnceAndASoundFile(0);
}

}  // namespace
}  // namespace orvo
