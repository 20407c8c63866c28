// The windows of a site with several locks: Lock Record reading every lock
// one after another (two simulated locks, one switched off), the Lock
// Report listing and filtering by lock on the file and on the server, and
// the main window's status bar naming the current lock.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/main/UniMain.h"
#include "app/store/Locks.h"
#include "app/windows/UniLockRecord.h"
#include "app/windows/UniLockReport.h"
#include "app/windows/UniSystemSetting.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/TestServer.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

// A second lock of the site, with the link settings given.
TSiteLock AddLock(const std::string& name, std::uint8_t port, std::uint8_t machineId = 1) {
  TSiteLock lock;
  lock.lockName = name;
  lock.link = {port, 19200, machineId};
  lock.lockId = TLocks().Add(lock);
  return lock;
}

// The values of one column of a list, in its order.
Strings Column(const db::Query& q, const char* column) {
  Strings values;
  if (!q.IsOpen()) return values;
  for (std::int64_t r = 0; r < q.RowCount(); ++r) values.push_back(q.At(r, q.FindColumn(column)).AsText());
  return values;
}

// The front door on COM1 (the program's simulated lock, 3 records) and the
// back door on COM2, a simulator of its own with 2 records.
class EveryLockTest : public ::testing::Test {
 protected:
  EveryLockTest() : program({"--records", "3"}), backSim({"--records", "2"}) {
    program.folder.MapPort(2, backSim.PtyPath());
    back = AddLock("Back door", 2);
    window.show();
  }
  template <class Control>
  Control* Find(const char* name) {
    auto* c = window.findChild<Control*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  // Downloads every record of every lock; the notices shown, and every text
  // the progress panel showed, in order.
  QStringList DownloadEveryLock(QStringList& progress) {
    Find<QRadioButton>("rbAll")->click();
    Find<QCheckBox>("cbEveryLock")->setChecked(true);
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const QString line = window.PanelText(2);
      if (progress.isEmpty() || progress.back() != line) progress << line;
    });
    watch.start();
    test::NoticeLog notices;
    Find<QPushButton>("btnDownload")->click();
    return notices.Messages();
  }

  test::LockedProgram program;
  test::LockSimProcess backSim;
  TSiteLock back;
  const std::string front = CurrentLockName();
  TfrmLockRecord window;
};

TEST_F(EveryLockTest, ReadsEachLockInTurnAndListsTheirRecordsWithTheLock) {
  EXPECT_TRUE(Find<QCheckBox>("cbEveryLock")->isVisible());
  QStringList progress;
  const QStringList notices = DownloadEveryLock(progress);
  EXPECT_EQ(notices, QStringList{"every lock was read\n" + QString::fromStdString(front) +
                                 ": 3 records stored, 3 new in the backup\n"
                                 "Back door: 2 records stored, 2 new in the backup"});
  EXPECT_TRUE(progress.contains("lock 1/2: " + QString::fromStdString(front) + "  downloading"))
      << progress.join('|').toStdString();
  EXPECT_TRUE(progress.contains("lock 2/2: Back door  downloading")) << progress.join('|').toStdString();
  EXPECT_EQ(Column(Data().qryRecord, "lockName"), (Strings{front, front, front, "Back door", "Back door"}));
  EXPECT_EQ(TLocks().Find("Back door")->nextRecord, 3);
  EXPECT_EQ(CurrentLockName(), front) << "the current lock stays";
  EXPECT_EQ(CurrentLink(), (LinkSettings{1, 19200, 1}));
}

TEST_F(EveryLockTest, ALockSwitchedOffIsReportedAndTheOthersAreStored) {
  backSim.SwitchOff();
  QStringList progress;
  const QStringList notices = DownloadEveryLock(progress);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], "some locks were not read\n" + QString::fromStdString(front) +
                            ": 3 records stored, 3 new in the backup\nBack door: Connected fail");
  EXPECT_EQ(Column(Data().qryRecord, "lockName"), (Strings{front, front, front}));
  auto backedUp = program.data->NewQuery();
  program.data->OpenQuery("select count(*) from ORVO_BACKUPRECORD where lockId=" +
                              std::to_string(TLocks().Find(front)->lockId),
                          *backedUp);
  EXPECT_EQ(backedUp->At(0, 0).AsInteger(), 3);
  EXPECT_FALSE(TLocks().Find("Back door")->nextRecord.has_value()) << "nothing remembered for the lock not read";
  EXPECT_EQ(window.PanelText(2), "complated");
}

// Without "every lock" only the current lock is read, as with one lock.
TEST_F(EveryLockTest, WithoutEveryLockTheCurrentLockIsRead) {
  Find<QRadioButton>("rbAll")->click();
  test::NoticeLog notices;
  Find<QPushButton>("btnDownload")->click();
  EXPECT_EQ(notices.Messages(), QStringList{"success"});
  EXPECT_EQ(Column(Data().qryRecord, "lockName"), (Strings{front, front, front}));
}

TEST(OneLockTest, LockRecordAndLockReportOfferNoChoiceOfLocks) {
  test::LockedProgram program({"--records", "0"});
  TfrmLockRecord record;
  record.show();
  EXPECT_FALSE(record.findChild<QCheckBox*>("cbEveryLock")->isVisible());
  TfrmLockReport report;
  report.show();
  EXPECT_FALSE(report.findChild<QComboBox*>("cbbLockFilter")->isVisible());
}

// The Lock Report's list by lock, on either engine.
class LockReportByLockTest : public ::testing::TestWithParam<test::Engine> {
 protected:
  void SetUp() override {
    std::string orvoIni;
    if (GetParam() == test::Engine::Server) {
      ORVO_SKIP_WITHOUT_SERVER();
      server = std::make_unique<test::ServerDatabase>();
      orvoIni = "[db]\nserver=" + server->Text() + "\nstation=\n";
    }
    program = std::make_unique<test::LockedProgram>(std::vector<std::string>{"--records", "0"}, orvoIni);
    front = CurrentLockName();
    // Record 1 of each door and record 2 of the front, a minute apart and
    // listed in that order; O'Neil's door tries the quoting of its name.
    const std::int32_t frontId = CurrentLockId;
    const std::int32_t backId = AddLock("O'Neil's door", 2).lockId;
    const struct {
      int recordNo;
      std::int32_t lockId;
    } rows[] = {{1, frontId}, {1, backId}, {2, frontId}};
    for (int minutes = 1; const auto& row : rows)
      ASSERT_TRUE(program->data->ExecuteSQL(
          "insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType,lockId) values(" +
          std::to_string(row.recordNo) + ",7," + SQLDateTime(QDateTime::currentDateTime().addSecs(-60 * minutes++)) +
          ",1," + std::to_string(row.lockId) + ")"));
    window = std::make_unique<TfrmLockReport>();
    window->show();
  }

  Strings Listed(const QString& lock) {
    auto* filter = window->findChild<QComboBox*>("cbbLockFilter");
    filter->setCurrentIndex(filter->findText(lock));
    window->findChild<QPushButton*>("btnQuery")->click();
    Strings rows = Column(window->ReportQuery(), "lockName");
    const Strings numbers = Column(window->ReportQuery(), "recordNo");
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r] += " " + numbers[r];
    return rows;
  }

  std::unique_ptr<test::ServerDatabase> server;
  std::unique_ptr<test::LockedProgram> program;
  std::unique_ptr<TfrmLockReport> window;
  std::string front;
};

TEST_P(LockReportByLockTest, AllLocksFirstThenEachLockAlone) {
  auto* filter = window->findChild<QComboBox*>("cbbLockFilter");
  ASSERT_NE(filter, nullptr);
  EXPECT_TRUE(filter->isVisible());
  EXPECT_EQ(filter->currentText(), "all locks");
  EXPECT_EQ(filter->count(), 3);
  EXPECT_EQ(Listed("all locks"), (Strings{front + " 1", "O'Neil's door 1", front + " 2"}));
  EXPECT_EQ(Listed(QString::fromStdString(front)), (Strings{front + " 1", front + " 2"}));
  EXPECT_EQ(Listed("O'Neil's door"), Strings{"O'Neil's door 1"});

  // Clear DB deletes the lock's listed rows only.
  test::NoticeLog yes(true);
  window->findChild<QPushButton*>("btnClear")->click();
  EXPECT_EQ(Listed("all locks"), (Strings{front + " 1", front + " 2"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, LockReportByLockTest, ::testing::Values(test::Engine::File, test::Engine::Server),
                         test::EngineName);

// The status bar names the current lock, and follows System Setting.
TEST(MainWindowLockTest, TheStatusBarNamesTheCurrentLock) {
  test::LockedProgram program({"--records", "0"});
  AddLock("Back door", 2);
  test::NoticeLog notices;
  TfrmMain main;
  main.show();
  EXPECT_EQ(main.PanelText(3), QString::fromStdString("lock: " + CurrentLockName()));
  auto* setting = main.findChild<TfrmSystemSetting*>();
  ASSERT_NE(setting, nullptr);
  auto* locks = setting->findChild<QComboBox*>("cbbLock");
  locks->setCurrentIndex(locks->findText("Back door"));
  emit locks->activated(locks->currentIndex());
  EXPECT_EQ(main.PanelText(3), "lock: Back door");
  EXPECT_TRUE(main.PanelText(0).startsWith("port:COM2;")) << main.PanelText(0).toStdString();
  EXPECT_TRUE(main.PanelText(0).endsWith("un-connected")) << main.PanelText(0).toStdString();
}

}  // namespace
}  // namespace orvo
