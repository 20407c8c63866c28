// The Lock Record window against the simulated lock: downloads by range and
// of all records, their outcome, the remembered record number, the backup,
// a lock that falls silent, erasing the lock, and the window held open
// while a download runs.
#include "app/windows/UniLockRecord.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "app/main/UniMain.h"
#include "app/ui/widgets/TCaptionPanel.h"
#include "app/store/LockGate.h"
#include "app/store/UniRecord.h"
#include "tests/support/ProtocolLog.h"
#include "tests/support/LinkStateLog.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

// Short waits: the simulated lock answers at once.
constexpr const char* kFastWaits = "[info]\ns_wokeUp=20\ns_readRecord=20\ns_deleteRecord=20\n";

class LockRecordWindowTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> simArgs, const char* waits = kFastWaits) {
    program = std::make_unique<test::LockedProgram>(std::move(simArgs));
    program->folder.WriteFile("QXData.ini", waits);
    window = std::make_unique<TfrmLockRecord>();
    window->show();
  }

  template <class Control = QPushButton>
  Control* Find(const char* name) const {
    auto* c = window->findChild<Control*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  // A download over the range, or of all records when from is negative;
  // returns the notices it showed.
  QStringList Download(int from = -1, int to = 0) {
    if (from < 0) {
      Find<QRadioButton>("rbAll")->click();
    } else {
      Find<QRadioButton>("rbSomePart")->click();
      Find<QSpinBox>("eMinRecord")->setValue(from);
      Find<QSpinBox>("eMaxNo")->setValue(to);
    }
    test::NoticeLog notices;
    Find("btnDownload")->click();
    return notices.Messages();
  }

  std::int64_t Count(const char* table) const {
    const auto q = program->data->NewQuery();
    program->data->OpenQuery(std::string("select count(*) from ") + table, *q);
    return q->At(0, 0).AsInteger();
  }

  std::string LastRecord() const { return test::LockNext(); }
  bool Enabled(const char* name) const { return Find(name)->isEnabled(); }

  std::unique_ptr<test::LockedProgram> program;
  std::unique_ptr<TfrmLockRecord> window;
  std::vector<bool> linkStates;
  test::LinkStateLog linkLog{linkStates};  // in place of the main window
};

// What the window showed each time the list opened or grew during a
// download.
struct ListStep {
  std::int64_t rows;
  QString panel0;
  QString panel2;
  bool anyLockControlEnabled;
};

// The window's download reads each reply as soon as it is in (the link is
// paced unless QXData.ini says otherwise): far within a wait of a second.
TEST_F(LockRecordWindowTest, ADownloadReadsEachReplyAsSoonAsItIsIn) {
  Start({"--records", "60"}, "[info]\ns_wokeUp=1000\ns_readRecord=1000\n[trace]\nfile=protocol.log\n");
  EXPECT_EQ(Download(), QStringList{"success"});
  EXPECT_EQ(Count("ORVO_RECORD"), 60);
  const std::vector<int> replies = test::ReplyMilliseconds(program->folder / "protocol.log", "ReadRecord");
  EXPECT_EQ(replies.size(), 4u);
  for (int ms : replies) EXPECT_LT(ms, 500) << "a reply waited for";
}

TEST_F(LockRecordWindowTest, AllRecordsComeInBlocksWhileTheWindowShowsThemGrow) {
  // Blocks as slow as a real lock's, where the grid shows every block; a
  // faster lock gets it refreshed every tenth of a second. The lock itself
  // takes 150 ms a reply: a paced link reads each as soon as it is in.
  Start({"--records", "60", "--users", "10", "--delay", "150"},
        "[info]\ns_wokeUp=400\ns_readRecord=400\n");
  EXPECT_FALSE(Enabled("btnPrint"));
  EXPECT_FALSE(Enabled("btnExport"));
  EXPECT_EQ(window->PanelText(0), "records: 0");
  EXPECT_EQ(window->PanelText(1), "Last record: ");

  std::vector<ListStep> steps;
  db::Query& list = program->data->qryRecord;
  const int watcher = list.AddChangeWatcher([&](db::Query::Change change) {
    if (change != db::Query::Change::Opened && change != db::Query::Change::RowsAppended) return;
    bool enabled = false;
    for (const char* b : {"btnDownload", "btnClearRecord", "btnPrint", "btnExport"}) enabled |= Enabled(b);
    steps.push_back({list.RowCount(), window->PanelText(0), window->PanelText(2), enabled});
  });
  const QStringList notices = Download();
  list.RemoveWatcher(watcher);

  EXPECT_EQ(notices, QStringList{"success"});
  ASSERT_GE(steps.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::int64_t rows[] = {25, 50, 60};
    EXPECT_EQ(steps[i].rows, rows[i]);
    EXPECT_EQ(steps[i].panel0, QString("records: %1").arg(rows[i]));
    EXPECT_EQ(steps[i].panel2, "downloading");
    EXPECT_FALSE(steps[i].anyLockControlEnabled);
  }
  EXPECT_EQ(Count("ORVO_RECORD"), 60);
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 60);
  EXPECT_EQ(LastRecord(), "61");
  EXPECT_EQ(window->PanelText(0), "records: 60");
  EXPECT_EQ(window->PanelText(1), "Last record: 61");
  EXPECT_EQ(window->PanelText(2), "complated");
  for (const char* b : {"btnDownload", "btnClearRecord", "btnPrint", "btnExport"}) EXPECT_TRUE(Enabled(b)) << b;
  EXPECT_EQ(linkStates, std::vector<bool>{true});

  // A window opened later shows the list and the remembered number at once.
  TfrmLockRecord again;
  again.show();
  EXPECT_EQ(again.PanelText(0), "records: 60");
  EXPECT_EQ(again.PanelText(1), "Last record: 61");
}

TEST_F(LockRecordWindowTest, RangesEndAtTheirUpperNumberAsASuccessWithBackup) {
  struct Case {
    int from, to;
    std::int64_t rows;
    const char* lastRecord;
  };
  const Case cases[] = {
      {0, 30, 30, "31"},    // the upper number in the second block
      {0, 20, 20, "31"},    // in the first block: a success, and the number does not go back
      {60, 60, 1, "61"},    // the upper number is the first and only record of the block
      {10, 1000, 51, "61"}, // beyond the lock's last record: on to the lock's own end
  };
  Start({"--records", "60"});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    program->data->ExecuteSQL("delete from ORVO_BACKUPRECORD");
    EXPECT_EQ(Download(c.from, c.to), QStringList{"success"});
    EXPECT_EQ(Count("ORVO_RECORD"), c.rows);
    EXPECT_EQ(Count("ORVO_BACKUPRECORD"), c.rows);
    EXPECT_EQ(LastRecord(), c.lastRecord);
  }
}

// A lock whose clock battery is flat sends times that are no dates: every
// record is kept in the backup, and the outcome says how many lack a time
// and that the clock held no date (once: the clock's own line would say it
// again), and offers to set it.
TEST_F(LockRecordWindowTest, AFlatClockBatteryLosesNoRecordAndIsTold) {
  Start({"--records", "60", "--fault", "bad-time"});
  const QStringList notices = Download();
  ASSERT_EQ(notices.size(), 2);
  EXPECT_EQ(notices[0], "success\n60 records have no valid time: the lock's clock held no date. check its battery and set its clock.");
  EXPECT_EQ(notices[1], "?Set the lock's clock from this computer now?");
  EXPECT_EQ(Count("ORVO_RECORD"), 60);
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 60);
}

TEST_F(LockRecordWindowTest, ALockWithoutRecordsShowsNoRecordAndKeepsTheFirstNumber) {
  Start({"--records", "0"});
  program->data->ExecuteSQL(
      "insert into ORVO_RECORD(recordNo,userId,opTime,openType) values(1,1,'2024-01-01 00:00:00',1)");
  EXPECT_EQ(Download(5, 100), QStringList{"no record"});
  EXPECT_EQ(Count("ORVO_RECORD"), 0);  // emptied before the lock was asked
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 0);
  EXPECT_EQ(LastRecord(), "5");
  EXPECT_EQ(window->PanelText(1), "Last record: 5");
  EXPECT_EQ(window->PanelText(0), "records: 0");
  EXPECT_FALSE(Enabled("btnPrint"));
  EXPECT_EQ(linkStates, std::vector<bool>{true});
}

TEST_F(LockRecordWindowTest, ARangeFromAboveToChangesNothing) {
  Start({"--records", "60"});
  program->data->ExecuteSQL(
      "insert into ORVO_RECORD(recordNo,userId,opTime,openType) values(1,1,'2024-01-01 00:00:00',1)");
  EXPECT_EQ(Download(50, 10), QStringList{"range error"});
  EXPECT_EQ(window->focusWidget(), Find<QSpinBox>("eMinRecord"));
  EXPECT_EQ(Count("ORVO_RECORD"), 1);
  EXPECT_EQ(LastRecord(), "");
  EXPECT_EQ(window->PanelText(2), "");
  EXPECT_TRUE(Enabled("btnDownload"));
  EXPECT_TRUE(linkStates.empty());
}

TEST_F(LockRecordWindowTest, ALockFallingSilentKeepsAndBacksUpWhatCameAndSaysTimeout) {
  // The lock answers the link's opening and the first block, then nothing.
  Start({"--records", "60", "--off-after", "2"});
  EXPECT_EQ(Download(), QStringList{"Timeout"});
  EXPECT_EQ(Count("ORVO_RECORD"), 25);
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 25);
  EXPECT_EQ(LastRecord(), "26");
  EXPECT_EQ(window->PanelText(2), "complated");

  // The program goes on: the lock back on, the next download reads it all.
  program->sim.SwitchOn();
  EXPECT_EQ(Download(), QStringList{"success"});
  EXPECT_EQ(Count("ORVO_RECORD"), 60);
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 60);
  EXPECT_EQ(linkStates, (std::vector<bool>{true, true}));
}

TEST_F(LockRecordWindowTest, ALockThatDoesNotAnswerAtAllIsReportedDown) {
  Start({"--records", "60"});
  program->sim.SwitchOff();
  EXPECT_EQ(Download(), QStringList{"connected fail"});
  test::NoticeLog notices;
  Find("btnClearRecord")->click();
  EXPECT_EQ(notices.Messages(), QStringList{"connected fail"});
  EXPECT_EQ(LastRecord(), "");
  EXPECT_EQ(linkStates, (std::vector<bool>{false, false}));
}

// Another program holding the serial port (its lock on the device, as
// every copy of the program and orvo-cli takes one): the link does not open,
// which the window reports as for a lock that does not answer; the reason
// stays with the lock gate.
TEST_F(LockRecordWindowTest, APortHeldByAnotherProgramIsConnectedFail) {
  Start({"--records", "60"});
  const int other = open(program->sim.PtyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Download(), QStringList{"connected fail"});
  EXPECT_EQ(LockGate().LastPortError(), EBUSY);
  EXPECT_EQ(LastRecord(), "");
  close(other);

  EXPECT_EQ(Download(), QStringList{"success"});
  EXPECT_EQ(LockGate().LastPortError(), 0);
  EXPECT_EQ(linkStates, (std::vector<bool>{false, true}));
}

TEST_F(LockRecordWindowTest, ARecordTheDatabaseRefusesMakesTheDownloadFailWithoutBackup) {
  Start({"--records", "60"});
  ASSERT_TRUE(program->data->ExecuteSQL(
      "create trigger refuse_30 before insert on ORVO_RECORD when new.recordNo = 30 "
      "begin select raise(abort, 'refused'); end"));
  // The error window says which record and why, in the database's words.
  const QStringList shown = Download();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith("The database did not store record 30 of the lock: refused")) << shown[0].toStdString();
  EXPECT_EQ(Count("ORVO_RECORD"), 29);
  EXPECT_EQ(window->PanelText(0), "records: 29");
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 0);
  EXPECT_EQ(LastRecord(), "");
  EXPECT_TRUE(Enabled("btnDownload"));
}

TEST_F(LockRecordWindowTest, AnExchangeFileErrorEndsTheDownloadAndTheWindowStaysUsable) {
  Start({"--records", "60"});
  std::filesystem::remove(program->folder / "xml/x5.xml");
  const QStringList notices = Download();
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].contains("x5.xml")) << notices[0].toStdString();
  EXPECT_EQ(LastRecord(), "");
  EXPECT_EQ(window->PanelText(2), "complated");
  EXPECT_TRUE(Enabled("btnDownload"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(linkStates, std::vector<bool>{true});
}

const QString kClearQuestion = "?clear every record in the lock?";
const QString kUndownloadedQuestion =
    "?the lock holds records not yet downloaded, they will be lost. clear the lock anyway?";

// Erasing the lock used to take every record at one click, also those never
// downloaded. Now it asks; while records are at stake the question says so
// and No is the ready answer.
TEST_F(LockRecordWindowTest, ClearLockWarnsOfRecordsNotYetDownloadedAndNoKeepsThem) {
  Start({"--records", "60"});
  bool focusOnNo = false;
  test::ModalAnswer answer([&](QWidget* question) {
    auto* no = question->findChild<QPushButton*>("btnNo");
    focusOnNo = question->focusWidget() == no && no->isDefault();
    no->click();
  });
  Find("btnClearRecord")->click();
  EXPECT_TRUE(answer.Answered());
  EXPECT_TRUE(focusOnNo);
  EXPECT_EQ(Download(), QStringList{"success"});
  EXPECT_EQ(Count("ORVO_RECORD"), 60) << "the lock kept its records";

  // A download from the remembered number would bring none of them: the
  // plain question, answered No, erases nothing either.
  {
    test::NoticeLog notices;
    Find("btnClearRecord")->click();
    EXPECT_EQ(notices.Messages(), QStringList{kClearQuestion});
  }
  EXPECT_EQ(Download(), QStringList{"success"});
  EXPECT_EQ(Count("ORVO_RECORD"), 60);

  // Records that came after the last download are at stake again.
  test::SetLockNext(31);
  test::NoticeLog notices;
  Find("btnClearRecord")->click();
  EXPECT_EQ(notices.Messages(), QStringList{kUndownloadedQuestion});
  EXPECT_EQ(linkStates, (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(LockRecordWindowTest, ClearLockEmptiesTheLockAndTheListButNotTheBackup) {
  Start({"--records", "60"});
  Download();
  {
    test::NoticeLog notices(true);
    Find("btnClearRecord")->click();
    EXPECT_EQ(notices.Messages(), (QStringList{kClearQuestion, "success"}));
  }
  EXPECT_EQ(Count("ORVO_RECORD"), 0);
  EXPECT_EQ(window->PanelText(0), "records: 0");
  EXPECT_FALSE(Enabled("btnPrint"));
  EXPECT_FALSE(Enabled("btnExport"));
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 60);
  EXPECT_TRUE(Enabled("btnClearRecord"));
  EXPECT_EQ(Download(), QStringList{"no record"});  // the lock's log is empty
}

TEST_F(LockRecordWindowTest, ACloseAskedForDuringADownloadComesAfterIt) {
  Start({"--records", "60"});
  window.reset();
  QMdiArea area;
  auto* w = new TfrmLockRecord;
  w->setAttribute(Qt::WA_DeleteOnClose);
  QMdiSubWindow* sub = area.addSubWindow(w);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  area.show();
  sub->showMaximized();
  QPointer<TfrmLockRecord> alive(w);

  bool closed = true;
  db::Query& list = program->data->qryRecord;
  const int watcher = list.AddChangeWatcher([&](db::Query::Change change) {
    if (change == db::Query::Change::Opened && list.RowCount() == 25) closed = sub->close();
  });
  w->findChild<QRadioButton*>("rbAll")->click();
  {
    test::NoticeLog notices;
    w->findChild<QPushButton*>("btnDownload")->click();
    EXPECT_EQ(notices.Messages(), QStringList{"success"});
  }
  list.RemoveWatcher(watcher);
  EXPECT_FALSE(closed);
  ASSERT_FALSE(alive.isNull());
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 60);

  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(LockRecordWindowTest, TheMainWindowOpensItOnceAndHearsItsLinkState) {
  Start({"--records", "60"});
  window.reset();
  TfrmMain main;
  main.show();  // tests the link, then opens System Setting
  QAction* command = main.findChild<QAction*>("btnLockRecord");
  command->trigger();
  auto active = [&] { return main.MdiArea()->currentSubWindow()->widget(); };
  auto* w = qobject_cast<TfrmLockRecord*>(active());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName(), "frmLockRecord");
  EXPECT_EQ(main.findChild<TCaptionPanel*>("pFormName")->Caption(), "Lock Record");
  command->trigger();  // the window is open and in front already
  EXPECT_EQ(active(), w);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main.MdiArea()->subWindowList().size(), 1);  // System Setting closed

  program->sim.SwitchOff();
  {
    test::NoticeLog notices;
    w->findChild<QPushButton*>("btnClearRecord")->click();
  }
  EXPECT_TRUE(main.PanelText(0).endsWith("un-connected")) << main.PanelText(0).toStdString();
}

TEST_F(LockRecordWindowTest, NoOtherWindowOpensWhileADownloadRuns) {
  Start({"--records", "60"});
  window.reset();
  TfrmMain main;
  main.show();
  main.findChild<QAction*>("btnLockRecord")->trigger();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* w = qobject_cast<TfrmLockRecord*>(main.MdiArea()->currentSubWindow()->widget());
  ASSERT_NE(w, nullptr);

  // System Setting asked for in the middle of the download: the record
  // window stays, alone, and the download ends normally.
  db::Query& list = program->data->qryRecord;
  const int watcher = list.AddChangeWatcher([&](db::Query::Change change) {
    if (change == db::Query::Change::Opened && list.RowCount() == 25)
      main.findChild<QAction*>("btnSystemSetting")->trigger();
  });
  w->findChild<QRadioButton*>("rbAll")->click();
  {
    test::NoticeLog notices;
    w->findChild<QPushButton*>("btnDownload")->click();
    EXPECT_EQ(notices.Messages(), QStringList{"success"});
  }
  list.RemoveWatcher(watcher);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(main.MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(main.MdiArea()->subWindowList().front()->widget()->objectName(), "frmLockRecord");
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 60);
}

TEST_F(LockRecordWindowTest, RefreshDuringADownloadChangesNothing) {
  Start({"--records", "60"}, "[info]\ns_wokeUp=20\ns_readRecord=60\n");
  window.reset();
  TfrmMain main;
  main.show();
  main.findChild<QAction*>("btnLockRecord")->trigger();
  auto* w = qobject_cast<TfrmLockRecord*>(main.MdiArea()->currentSubWindow()->widget());
  ASSERT_NE(w, nullptr);
  const QString linkStatus = main.PanelText(0);

  // The status bar's "refresh", chosen while the first block is listed: it
  // would test the link, closing the port under the download.
  db::Query& list = program->data->qryRecord;
  bool refreshed = false;
  const int watcher = list.AddChangeWatcher([&](db::Query::Change change) {
    if (change != db::Query::Change::Opened || list.RowCount() != 25 || refreshed) return;
    refreshed = true;
    QTimer::singleShot(0, &main, [&main] { main.findChild<QAction*>("mirefresh")->trigger(); });
  });
  w->findChild<QRadioButton*>("rbAll")->click();
  {
    test::NoticeLog notices;
    w->findChild<QPushButton*>("btnDownload")->click();
    EXPECT_EQ(notices.Messages(), QStringList{"success"});
  }
  list.RemoveWatcher(watcher);
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(Count("ORVO_RECORD"), 60);
  EXPECT_EQ(Count("ORVO_BACKUPRECORD"), 60);
  EXPECT_EQ(LastRecord(), "61");
  EXPECT_EQ(main.PanelText(0), linkStatus);
}

TEST_F(LockRecordWindowTest, TheRangeFieldsFollowTheChoiceOfRange) {
  Start({"--records", "1"});
  EXPECT_TRUE(Find<QRadioButton>("rbSomePart")->isChecked());
  Find<QRadioButton>("rbAll")->click();
  EXPECT_FALSE(Find<QSpinBox>("eMinRecord")->isEnabled());
  EXPECT_FALSE(Find<QSpinBox>("eMaxNo")->isEnabled());
  Find<QRadioButton>("rbSomePart")->click();
  EXPECT_TRUE(Find<QSpinBox>("eMinRecord")->isEnabled());
  EXPECT_TRUE(Find<QSpinBox>("eMaxNo")->isEnabled());
}

TEST_F(LockRecordWindowTest, EveryTextADownloadShowsHasBothTranslations) {
  Start({"--records", "30"});
  const IniFile chs(test::SourceDataDir() / "CHS.ini");
  const IniFile eng(test::SourceDataDir() / "ENG.ini");
  OpenLanguageFile(1);
  std::set<QString> keys;
  SetLookupObserver([&](const QString& key) { keys.insert(key); });
  TfrmLockRecord w;
  w.show();
  w.findChild<QRadioButton*>("rbAll")->click();
  {
    test::NoticeLog notices;
    w.findChild<QPushButton*>("btnDownload")->click();
    EXPECT_EQ(notices.Messages(), QStringList{"Success"});
  }
  SetLookupObserver(nullptr);
  LanguageFile.reset();
  LanguageChoice = 0;
  for (const char* key : {"LockRecord", "recordfrom", "downloading", "downloadcomplated,backupingdata",
                          "complated", "Lastrecord", "records", "optime"})
    EXPECT_EQ(keys.count(key), 1u) << key;
  for (const QString& key : keys) {
    EXPECT_TRUE(chs.HasKey("package", key.toStdString())) << "CHS.ini lacks " << key.toStdString();
    EXPECT_TRUE(eng.HasKey("package", key.toStdString())) << "ENG.ini lacks " << key.toStdString();
  }
}

}  // namespace
}  // namespace orvo
