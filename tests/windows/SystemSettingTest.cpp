// The System Setting window against the simulated lock.
#include "app/windows/UniSystemSetting.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <ctime>

#include "app/store/DateTimeBridge.h"
#include "app/store/Locks.h"
#include "devlink/QXData.h"
#include "tests/support/LinkStateLog.h"
#include "tests/support/LockedProgram.h"
#include "common/IniFile.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/ScriptedLock.h"

namespace orvo {
namespace {

class SystemSettingTest : public ::testing::Test {
 protected:
  // Takes the Orvo.ini text that LockedProgram starts with, so derived fixtures can seed settings
  // before any window opens; the simulated lock holds 5 records.
  explicit SystemSettingTest(const std::string& orvoIni = "") : program({"--records", "5"}, orvoIni) {}

  // Opens the window as the main window does, recording what it reports.
  std::unique_ptr<TfrmSystemSetting> Open() {
    // Opens the window as the main window does and records each lock type it reports.
    auto w = std::make_unique<TfrmSystemSetting>();
    w->show();
    // The callback is installed after show(), so only lock types reported from here on reach
    // lockTypes.
    w->OnLockType = [this](std::uint16_t code) { lockTypes.push_back(code); };
    return w;
  }
  template <class T>
  static T* Get(QWidget* w, const char* name) {
    // A missing control fails the test with its object name, but the null pointer is still
    // returned.
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void Click(QWidget* w, const char* name) { Get<QPushButton>(w, name)->click(); }
  // The date and time the window shows, joined from its separate date and time edits through
  // WallClock, the same form that Now and LockClock return.
  QDateTime Shown(QWidget* w) {
    return WallClock(Get<QDateEdit>(w, "dtpSysDate")->date(), Get<QTimeEdit>(w, "dtpSysTime")->time());
  }
  static QDateTime Now() { return WallClock(QDate::currentDate(), QTime::currentTime()); }
  // Reads the lock's clock through a separate connection on port 1, 19200 baud, machine id 1, the
  // link the simulated lock answers on. A nonzero open result and a zero read result count as
  // success, and the connection is closed again before returning.
  QDateTime LockClock() {
    double v = 0;
    EXPECT_NE(QX_OpenConnection(1, 19200, 1), 0);
    EXPECT_EQ(QX_ReadDateTime(1, &v), 0);
    QX_CloseConnection();
    return ValueToQDateTime(v);
  }

  // Built first, because members are initialized in declaration order. The other members and every
  // window opened later rely on its folder and simulated lock.
  test::LockedProgram program;
  test::NoticeLog notices;
  // Declared before linkLog because linkLog is built with a reference to it and appends one bool
  // for each link test the window reports.
  std::vector<bool> linkStates;
  test::LinkStateLog linkLog{linkStates};  // in place of the main window
  std::vector<std::uint16_t> lockTypes;
};

// Seeds [Sys] with port 3, baud 38400, machine id 7 and lock code 3486 before the window reads
// them.
class SystemSettingFromIniTest : public SystemSettingTest {
 protected:
  SystemSettingFromIniTest() : SystemSettingTest("[Sys]\nport=3\nbaud=38400\ndn=7\nlock=3486\n") {}
};

TEST_F(SystemSettingFromIniTest, ShowsTheLinkSettingsOfOrvoIni) {
  auto w = Open();
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbPort")->currentText(), "COM3");
  // The port list runs from COM1 to COM255: 255 entries, with COM255 at index 254.
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbPort")->count(), 255);
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbPort")->itemText(254), "COM255");
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbBaud")->currentText(), "38400");
  EXPECT_EQ(Get<QSpinBox>(w.get(), "eDN")->value(), 7);
  // Lock code 3486 selects no version entry, so the combo opens with no selection (-1).
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbVersion")->currentIndex(), -1);
  // The clock edits start at the PC's time; 2 s allows for the time taken to open the window.
  EXPECT_LE(std::abs(Shown(w.get()).secsTo(QDateTime::currentDateTime())), 2);
}

// Set Port stores the settings even when the lock does not answer. The failure shows as one notice
// and one false link state.
TEST_F(SystemSettingTest, SetPortWithTheLockOffStoresTheSettingsAndReportsTheLinkDown) {
  auto w = Open();
  // Index 0 is COM1, stored as port 1.
  Get<QComboBox>(w.get(), "cbbPort")->setCurrentIndex(0);
  Get<QComboBox>(w.get(), "cbbBaud")->setCurrentText("9600");
  Get<QSpinBox>(w.get(), "eDN")->setValue(9);
  program.sim.SwitchOff();
  Click(w.get(), "btnSetPort");
  EXPECT_EQ(notices.Messages(), QStringList{"connected fail"});
  EXPECT_EQ(linkStates, std::vector<bool>{false});
  EXPECT_EQ(ConfigFile->ReadLinkSettings(), (LinkSettings{1, 9600, 9}));
  EXPECT_EQ(PortNo, 1);
  EXPECT_EQ(BaudRate, 9600);
  EXPECT_EQ(MachineId, 9);

  // With the simulator back on and baud 19200 and machine id 1 restored, the same button connects,
  // and a true link state is appended.
  program.sim.SwitchOn();
  Get<QComboBox>(w.get(), "cbbBaud")->setCurrentText("19200");
  Get<QSpinBox>(w.get(), "eDN")->setValue(1);
  Click(w.get(), "btnSetPort");
  EXPECT_EQ(notices.Messages().back(), "connected success");
  EXPECT_EQ(linkStates.back(), true);
  EXPECT_EQ(ConfigFile->ReadLinkSettings(), (LinkSettings{1, 19200, 1}));
}

TEST_F(SystemSettingTest, SetPortWithoutABaudRateShowsTheErrorAndChangesNothing) {
  // 14400 has no entry in the baud list, and port 0 has none in the port list, so both combos open
  // with index -1.
  BaudRate = 14400;  // not in the list: it opens without selection
  PortNo = 0;        // no port selected either
  auto w = Open();
  ASSERT_EQ(Get<QComboBox>(w.get(), "cbbBaud")->currentIndex(), -1);
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbPort")->currentIndex(), -1);
  // Orvo.ini names the current lock from the start; nothing else is written.
  const std::string before = program.folder.ReadFile("Orvo.ini");
  // With no baud rate selected, Set Port shows one notice titled Error, leaves Orvo.ini byte for
  // byte as it was, tests no link and keeps the globals.
  Click(w.get(), "btnSetPort");
  ASSERT_EQ(notices.Messages().size(), 1);
  EXPECT_EQ(notices.Titles()[0], "Error");
  EXPECT_EQ(program.folder.ReadFile("Orvo.ini"), before);
  EXPECT_TRUE(linkStates.empty());
  EXPECT_EQ(BaudRate, 14400);
  EXPECT_EQ(PortNo, 0);

  // With a baud rate but still no port, port 0 is tried and stored.
  Get<QComboBox>(w.get(), "cbbBaud")->setCurrentIndex(1);
  // Baud index 1 is 19200. The port combo is still at -1, so port 0 is stored and the link test
  // fails.
  Click(w.get(), "btnSetPort");
  EXPECT_EQ(notices.Messages().back(), "connected fail");
  EXPECT_EQ(ConfigFile->ReadLinkSettings(), (LinkSettings{0, 19200, 1}));
}

// The lock's clock is set through the QX calls before the window opens, so Read Time must show the
// lock's value rather than the PC's.
TEST_F(SystemSettingTest, ReadTimeShowsTheLockClock) {
  const QDateTime lockTime = WallClock(QDate(2030, 5, 6), QTime(7, 8, 9));
  // Nonzero from the open and zero from the set mean success. The connection is closed so the
  // window can open its own.
  ASSERT_NE(QX_OpenConnection(1, 19200, 1), 0);
  ASSERT_EQ(QX_SetDateTime(1, QDateTimeToValue(lockTime)), 0);
  QX_CloseConnection();

  auto w = Open();
  Click(w.get(), "btnReadTime");
  EXPECT_EQ(notices.Messages(), QStringList{"success"});
  EXPECT_EQ(linkStates, std::vector<bool>{true});
  const QDateTime shown = Shown(w.get());
  // The lock's clock keeps running after being set, so the shown time may be 0 to 3 s later than
  // lockTime, never earlier.
  EXPECT_GE(lockTime.secsTo(shown), 0) << shown.toString().toStdString();
  EXPECT_LE(lockTime.secsTo(shown), 3) << shown.toString().toStdString();
}

// Set Time writes the edits' value to the lock. The system-time button then sets the lock to the
// PC's clock and moves the edits to now, which gives one true link state for each command.
TEST_F(SystemSettingTest, SetTimeAndInPhaseSetTheLockClock) {
  auto w = Open();
  Get<QDateEdit>(w.get(), "dtpSysDate")->setDate(QDate(2031, 12, 31));
  Get<QTimeEdit>(w.get(), "dtpSysTime")->setTime(QTime(23, 59, 0));
  Click(w.get(), "btnSetTime");
  EXPECT_EQ(notices.Messages(), QStringList{"success"});
  const QDateTime set = LockClock();
  // Example: the edits say 2031-12-31 23:59:00, and the lock must read that time plus 0 to 3 s of
  // running time.
  EXPECT_GE(WallClock(QDate(2031, 12, 31), QTime(23, 59, 0)).secsTo(set), 0);
  EXPECT_LE(WallClock(QDate(2031, 12, 31), QTime(23, 59, 0)).secsTo(set), 3);

  Click(w.get(), "btnSetSystemTime");
  EXPECT_EQ(notices.Messages().back(), "success");
  EXPECT_LE(std::abs(LockClock().secsTo(Now())), 3);
  EXPECT_LE(std::abs(Shown(w.get()).secsTo(Now())), 3);
  EXPECT_EQ(linkStates, (std::vector<bool>{true, true}));
}

// With the lock off, each clock command fails with its own notice and false link state, and the
// edits keep their earlier value.
TEST_F(SystemSettingTest, ClockCommandsWithTheLockOff) {
  auto w = Open();
  const QDateTime before = Shown(w.get());
  program.sim.SwitchOff();
  Click(w.get(), "btnReadTime");
  Click(w.get(), "btnSetTime");
  EXPECT_EQ(notices.Messages(), (QStringList{"connected fail", "connected fail"}));
  EXPECT_EQ(linkStates, (std::vector<bool>{false, false}));
  EXPECT_EQ(Shown(w.get()), before);
  // A null override cursor means the window did not leave the wait cursor pushed after the
  // failures.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
}

TEST_F(SystemSettingTest, AVersionStoresItsCodeWhichIsNotFoundAgain) {
  auto w = Open();
  auto* versions = Get<QComboBox>(w.get(), "cbbVersion");
  // Version indices 0, 1 and 2 map to lock codes 42, 13 and 14. Each code goes to LockType, to
  // Orvo.ini and to OnLockType.
  for (auto [index, code] : {std::pair{0, 42}, {1, 13}, {2, 14}}) {
    versions->setCurrentIndex(index);
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so the test
    // emits it itself.
    emit versions->activated(index);
    EXPECT_EQ(LockType, code);
    EXPECT_EQ(ConfigFile->ReadLockType(), code);
    EXPECT_EQ(lockTypes.back(), code);
  }
  // The first window is destroyed before the second opens. The stored code 14 then selects no
  // entry, so the index is -1 again.
  w.reset();
  auto again = Open();
  EXPECT_EQ(Get<QComboBox>(again.get(), "cbbVersion")->currentIndex(), -1);
}

// The site's locks in the window: the name dialog answered as the operator
// would (nullopt: Cancel), and the list as cbbLock shows it.
class SystemSettingLocksTest : public SystemSettingTest {
 protected:
  // Clicks a lock button and types name into the name dialog it opens
  // (Cancel for nullopt); the name the dialog offered first.
  QString NameDialog(QWidget* w, const char* button, std::optional<QString> name) {
    QString offered;
    // ModalAnswer runs this on the name dialog. The ASSERT inside returns only from this lambda,
    // and Answered() below reports whether the dialog was reached at all.
    test::ModalAnswer answer([&](QWidget* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>("eLockName");
      ASSERT_NE(edit, nullptr);
      offered = edit->text();
      // Returning the void click() call ends the lambda on the Cancel path without typing a name.
      if (!name) return dialog->findChild<QPushButton*>("btnCancel")->click();
      edit->setText(*name);
      dialog->findChild<QPushButton*>("btnOK")->click();
    });
    Click(w, button);
    EXPECT_TRUE(answer.Answered());
    return offered;
  }
  // The lock names in cbbLock, in list order, for comparison with Stored().
  static QStringList Listed(QWidget* w) {
    auto* locks = Get<QComboBox>(w, "cbbLock");
    QStringList names;
    for (int i = 0; i < locks->count(); ++i) names << locks->itemText(i);
    return names;
  }
  static QStringList Stored() {
    QStringList names;
    for (const TSiteLock& lock : TLocks().List()) names << QString::fromStdString(lock.lockName);
    return names;
  }
  // Emits activated after setCurrentIndex because the window reacts to the user's choice, which
  // setCurrentIndex alone does not signal.
  static void Choose(QWidget* w, const QString& name) {
    auto* locks = Get<QComboBox>(w, "cbbLock");
    const int index = locks->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    locks->setCurrentIndex(index);
    emit locks->activated(index);
  }

  // Initialized after the base fixture's LockedProgram exists, so it names the program's initial
  // lock.
  const QString first = QString::fromStdString(CurrentLockName());
  int lockChanges = 0;
};

TEST_F(SystemSettingLocksTest, AddedLockBecomesCurrentWithTheNextMachineIdOfItsPort) {
  auto w = Open();
  w->OnLockChange = [this] { ++lockChanges; };
  EXPECT_EQ(Listed(w.get()), QStringList{first});
  // The dialog offers an empty name. The typed name has leading spaces and a trailing ideographic
  // space (U+3000), and both are trimmed when it is stored.
  EXPECT_EQ(NameDialog(w.get(), "btnAddLock", QStringLiteral("  后门 Back door\u3000")), "");
  // Trimmed, Chinese blanks too.
  EXPECT_EQ(Stored(), (QStringList{first, QStringLiteral("后门 Back door")}));
  EXPECT_EQ(Listed(w.get()), Stored());
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbLock")->currentText(), QStringLiteral("后门 Back door"));
  EXPECT_EQ(CurrentLockName(), "后门 Back door");
  // The new lock shares port 1 and takes machine id 2, one past the first lock's id 1.
  EXPECT_EQ(Get<QSpinBox>(w.get(), "eDN")->value(), 2);
  EXPECT_EQ(ConfigFile->ReadLinkSettings(), (LinkSettings{1, 19200, 2}));
  EXPECT_EQ(lockChanges, 1);
  EXPECT_TRUE(notices.Messages().isEmpty()) << notices.Messages().join('|').toStdString();
  // The lock on machine id 2 does not answer.
  EXPECT_EQ(linkStates, std::vector<bool>{false});

  // Cancel adds nothing.
  NameDialog(w.get(), "btnAddLock", std::nullopt);
  // Cancel leaves the two stored locks and adds no third.
  EXPECT_EQ(Stored().size(), 2);
}

TEST_F(SystemSettingLocksTest, NamesTheListRefusesAreToldAndChangeNothing) {
  auto w = Open();
  w->OnLockChange = [this] { ++lockChanges; };
  // Adding Back door makes it the current lock, so the rename case below acts on Back door and
  // clashes with first.
  NameDialog(w.get(), "btnAddLock", QStringLiteral("Back door"));
  const struct {
    const char* button;
    QString name;
    QString told;
  } cases[] = {
      {"btnAddLock", "   ", "A lock needs a name."},
      {"btnAddLock", " Back door ", "a lock named Back door exists already"},
      {"btnRenameLock", first, "a lock named " + first + " exists already"},
  };
  for (const auto& c : cases) {
    // Cleared and snapshotted per case, so each case must give exactly one notice and no lock
    // change of its own.
    notices.Clear();
    const int changes = lockChanges;
    NameDialog(w.get(), c.button, c.name);
    // Cases: an all-blank name is refused as empty, " Back door " matches after trimming, and
    // renaming to first clashes with an existing lock.
    EXPECT_EQ(notices.Messages(), QStringList{c.told}) << c.button << " " << c.name.toStdString();
    EXPECT_EQ(Stored(), (QStringList{first, "Back door"}));
    EXPECT_EQ(lockChanges, changes);
  }
}

TEST_F(SystemSettingLocksTest, RenameOffersTheNameAndTellsTheMainWindow) {
  auto w = Open();
  w->OnLockChange = [this] { ++lockChanges; };
  // Rename offers the current name, first, in the dialog.
  EXPECT_EQ(NameDialog(w.get(), "btnRenameLock", QStringLiteral("前门")), first);
  EXPECT_EQ(Stored(), QStringList{QStringLiteral("前门")});
  EXPECT_EQ(Listed(w.get()), Stored());
  EXPECT_EQ(CurrentLockName(), "前门");
  // The new name also becomes the current lock name in Orvo.ini; a rename runs no link test.
  EXPECT_EQ(ConfigFile->ReadCurrentLockName(), "前门");
  EXPECT_EQ(lockChanges, 1);
  EXPECT_TRUE(linkStates.empty()) << "a new name tests no link";
}

TEST_F(SystemSettingLocksTest, ChoosingALockShowsAndUsesItsLinkSettings) {
  // Back door is stored with its own link and lock type before the window opens, so choosing it
  // has to load them from the store.
  TSiteLock back;
  back.lockName = "Back door";
  back.link = {3, 38400, 9};
  back.lockType = 3407;
  TLocks().Add(back);
  auto w = Open();
  w->OnLockChange = [this] { ++lockChanges; };
  Choose(w.get(), "Back door");
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbPort")->currentText(), "COM3");
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbBaud")->currentText(), "38400");
  EXPECT_EQ(Get<QSpinBox>(w.get(), "eDN")->value(), 9);
  EXPECT_EQ(CurrentLink(), (LinkSettings{3, 38400, 9}));
  EXPECT_EQ(ConfigFile->ReadLinkSettings(), (LinkSettings{3, 38400, 9}));
  EXPECT_EQ(LockType, 3407);
  EXPECT_EQ(lockTypes, std::vector<std::uint16_t>{3407});
  EXPECT_EQ(lockChanges, 1);
  // Choosing a lock tests its link at once; port 3 has no lock mapped, so the test gives false.
  EXPECT_EQ(linkStates, std::vector<bool>{false}) << "COM3 reaches no lock";

  // Set Port stores the settings shown with the chosen lock, not the first.
  Get<QSpinBox>(w.get(), "eDN")->setValue(4);
  // Set Port writes machine id 4 to the chosen lock's record only; first keeps {1, 19200, 1}.
  Click(w.get(), "btnSetPort");
  EXPECT_EQ(TLocks().Find("Back door")->link, (LinkSettings{3, 38400, 4}));
  EXPECT_EQ(TLocks().Find(first.toStdString())->link, (LinkSettings{1, 19200, 1}));

  Choose(w.get(), first);
  EXPECT_EQ(Get<QComboBox>(w.get(), "cbbPort")->currentText(), "COM1");
  EXPECT_EQ(Get<QSpinBox>(w.get(), "eDN")->value(), 1);
  EXPECT_EQ(linkStates.back(), true);
  // Going back to first reconnects and reports kDefaultLockType as its code.
  EXPECT_EQ(lockTypes.back(), kDefaultLockType);
}

// Remove's question is answered here, not by the fixture's log.
TEST(SystemSettingRemoveLockTest, RemoveAsksWithNoReadyKeepsTheRecordsAndNeverTheLastLock) {
  test::LockedProgram program({"--records", "0"});
  const std::string first = CurrentLockName();
  TfrmSystemSetting w;
  w.show();
  int lockChanges = 0;
  w.OnLockChange = [&lockChanges] { ++lockChanges; };
  // The NoticeLog temporary stays alive through the click, so it answers the window's question and
  // is read before the lambda returns.
  auto remove = [&w](test::NoticeLog&& log) {
    w.findChild<QPushButton*>("btnRemoveLock")->click();
    return std::pair{log.Messages(), log.EnterPressed()};
  };
  auto stored = [] {
    std::vector<std::string> names;
    for (const TSiteLock& lock : TLocks().List()) names.push_back(lock.lockName);
    return names;
  };

  // With one lock, Remove is refused with a notice, and the lock stays.
  EXPECT_EQ(remove(test::NoticeLog(true)).first, QStringList{"The site's last lock cannot be removed."});
  EXPECT_EQ(stored(), std::vector<std::string>{first});

  TSiteLock back;
  back.lockName = "Back door";
  // Back door is added and made current, and one backup record is stored under its lockId, so
  // removal can be checked to keep records.
  ChooseCurrentLock(TLocks().ById(TLocks().Add(back)).value());
  ASSERT_TRUE(program.data->ExecuteSQL("insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType,lockId) "
                                       "values(1,1,'2030-01-01 00:00:00',1," + std::to_string(CurrentLockId) + ")"));
  w.close();
  // The second window opens after Back door exists and is current, so its Remove acts on Back
  // door.
  TfrmSystemSetting again;
  again.show();
  again.OnLockChange = [&lockChanges] { ++lockChanges; };
  auto removeAgain = [&again](test::NoticeLog&& log) {
    again.findChild<QPushButton*>("btnRemoveLock")->click();
    return std::pair{log.Messages(), log.EnterPressed()};
  };
  const auto [asked, enter] = removeAgain(test::NoticeLog(test::NoticeLog::PressEnter{}));
  EXPECT_EQ(asked, QStringList{"?remove the lock Back door? its records stay in the database"});
  // Pressing Enter activates btnNo, so the default answer keeps the lock.
  EXPECT_EQ(enter, QStringList{"btnNo"});
  EXPECT_EQ(stored(), (std::vector<std::string>{first, "Back door"}));

  // Answered yes, the question is the only notice, and Back door is removed.
  EXPECT_EQ(removeAgain(test::NoticeLog(true)).first.size(), 1);
  EXPECT_EQ(stored(), std::vector<std::string>{first});
  // Both windows' handlers share the counter. It reaches 1 only because the refusal and the No
  // answer changed nothing.
  EXPECT_EQ(lockChanges, 1) << "the current lock went";
  EXPECT_EQ(CurrentLockName(), first);
  EXPECT_EQ(again.findChild<QComboBox*>("cbbLock")->currentText().toStdString(), first);
  auto kept = program.data->NewQuery();
  program.data->OpenQuery("select count(*) from ORVO_BACKUPRECORD", *kept);
  EXPECT_EQ(kept->At(0, 0).AsInteger(), 1) << "the lock's records stay";
}

// The lock list's refusals in the operator's language.
TEST_F(SystemSettingLocksTest, RefusalsAreTranslated) {
  // Loads language file 0 so the refusal text comes out translated; LanguageFile.reset() at the
  // end unloads it again.
  OpenLanguageFile(0);
  auto w = Open();
  NameDialog(w.get(), "btnAddLock", QStringLiteral("后门"));
  notices.Clear();
  NameDialog(w.get(), "btnAddLock", QStringLiteral("后门"));
  EXPECT_EQ(notices.Messages(), QStringList{QStringLiteral("已经有名为“后门”的门锁了。")});
  LanguageFile.reset();
}

// The lock's clock is wall-clock time: in a time zone with daylight saving,
// 02:30 on the night the clocks spring forward (no such local time) is read
// and set back as 02:30, not moved to 03:30.
TEST(SystemSettingClockTest, DaylightSavingNeverMovesTheLockClock) {
  // The old TZ is saved so it can be restored, unset if it was unset before. tzset() makes the C
  // library reread TZ after each change.
  const QByteArray oldTz = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  tzset();
  {
    // The inner block destroys the program and window before TZ is restored.
    test::LockedProgram program({"--records", "0"});
    test::ScriptedLockInGate gate;
    // A day count plus 2.5/24 of a day, which is 02:30. In Berlin no such local time exists on the
    // night the existing comment names.
    const double springGap = 46110.0 + 2.5 / 24;  // 2026-03-29 02:30:00
    gate.Lock().clock = springGap;
    test::NoticeLog notices;
    TfrmSystemSetting w;
    w.show();
    w.findChild<QPushButton*>("btnReadTime")->click();
    EXPECT_EQ(w.findChild<QDateEdit*>("dtpSysDate")->date(), QDate(2026, 3, 29));
    EXPECT_EQ(w.findChild<QTimeEdit*>("dtpSysTime")->time(), QTime(2, 30));
    // The clock is zeroed so that Set Time can be seen to write 02:30 back. EXPECT_NEAR allows
    // half a second, expressed as a fraction of a day (0.5/86400).
    gate.Lock().clock = 0;
    w.findChild<QPushButton*>("btnSetTime")->click();
    EXPECT_NEAR(gate.Lock().clock, springGap, 0.5 / 86400);
    EXPECT_EQ(notices.Messages(), (QStringList{"success", "success"}));
  }
  if (oldTz.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", oldTz);
  tzset();
}

// "Read as soon as the lock answers" shows QXData.ini [timing] paced and
// writes it on the operator's click only; the waits stay as they were.
TEST_F(SystemSettingTest, TheReadsCheckBoxFollowsAndWritesTheTimingSetting) {
  // Keeps the file's existing waits, so each case appends only its [timing] section and the waits
  // can be checked afterwards.
  const std::string waits = program.folder.ReadFile("QXData.ini");
  struct Case {
    const char* timing;  // appended to QXData.ini
    bool shown;
  } cases[] = {{"", true}, {"[timing]\npaced=0\n", false}, {"[timing]\npaced=1\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timing);
    program.folder.WriteFile("QXData.ini", waits + c.timing);
    auto w = Open();
    EXPECT_EQ(Get<QCheckBox>(w.get(), "cbPaced")->isChecked(), c.shown);
    EXPECT_EQ(program.folder.ReadFile("QXData.ini"), waits + c.timing) << "showing writes nothing";
  }
  // The last case left paced=1, so the box starts checked. The first click writes 0 and the second
  // writes 1, and s_wokeUp stays 20 each time.
  auto w = Open();
  auto* box = Get<QCheckBox>(w.get(), "cbPaced");
  for (const bool paced : {false, true}) {
    box->click();
    EXPECT_EQ(box->isChecked(), paced);
    EXPECT_EQ(IniFile(program.folder / "QXData.ini").ReadInteger("timing", "paced", -1), paced ? 1 : 0);
    EXPECT_EQ(IniFile(program.folder / "QXData.ini").ReadInteger("info", "s_wokeUp", -1), 20);
  }
}

}  // namespace
}  // namespace orvo
