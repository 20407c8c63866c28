// Every text a window, message or status word shows has an entry in both
// language files. Each scene below opens something of the program with a
// language file open and every lookup recorded; a window joins with one
// line in kScenes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <fstream>
#include <functional>
#include <set>

#include "app/ui/Messages.h"
#include "app/windows/UniLanguage.h"
#include "app/main/UniMain.h"
#include "app/windows/UniSystemSetting.h"
#include "app/windows/UniLockRecord.h"
#include "tests/support/LockedProgram.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NoticeLog.h"

namespace orvo {
namespace {

// Shows a window that the program shows inside the main window or as a
// child, and closes it again.
template <class Window>
void ShowChild() {
  Window w;
  w.show();
  QApplication::processEvents();
}

// Shows a modal dialog and closes it with its close box.
template <class Window>
void ShowDialog() {
  test::ModalAnswer answer(nullptr);
  Window w;
  w.exec();
}

void MainWindowTexts() {
  // Its show tests the link for a second; its texts are those it
  // translates and the status words.
  TfrmMain w;
  TranslateForm(&w);
  w.ShowLinkStatus(true);
  w.ShowLinkStatus(false);
}

void MessageTexts() {
  test::NoticeLog notices;
  for (int status = 0; status <= 255; ++status) ShowStatusMessage(static_cast<std::uint8_t>(status));
  ShowRangeError();
  ShowSuccess();
  ShowConnectedSuccess();
  ShowConnectedFail();
  ShowFail();
  AskYesNo("do you want to continue?");
  ShowNotice("tip", "DB connected fail", "OK");  // the start-up notice's texts
  RunHandler([] { throw 1; });
}

void SystemSettingErrors() {
  test::NoticeLog notices;
  TfrmSystemSetting w;
  w.show();
  w.findChild<QComboBox*>("cbbBaud")->setCurrentIndex(-1);
  w.findChild<QPushButton*>("btnSetPort")->click();  // no baud rate: the error's text
}

// The two questions before the lock is cleared: with records never
// downloaded, and with none at stake.
void LockRecordClearQuestions() {
  test::NoticeLog notices;
  TfrmLockRecord w;
  w.show();
  auto* clear = w.findChild<QPushButton*>("btnClearRecord");
  ConfigFile->WriteLastRecord(MachineId, 0);
  clear->click();
  ConfigFile->WriteLastRecord(MachineId, 1000);
  clear->click();
}

struct Scene {
  const char* name;
  std::function<void()> show;
};

const Scene kScenes[] = {
    {"main window", MainWindowTexts},
    {"messages", MessageTexts},
    {"System Setting", ShowChild<TfrmSystemSetting>},
    {"System Setting errors", SystemSettingErrors},
    {"Language", ShowDialog<TfrmLanguage>},
    {"Lock Record", ShowChild<TfrmLockRecord>},
    {"Lock Record clear questions", LockRecordClearQuestions},
};

TEST(LanguageFilesTest, EveryTextShownHasAnEntryInBothFiles) {
  test::LockedProgram program({"--records", "1"});
  const IniFile chs(test::SourceDataDir() / "CHS.ini");
  const IniFile eng(test::SourceDataDir() / "ENG.ini");
  OpenLanguageFile(0);

  for (const Scene& scene : kScenes) {
    std::set<QString> keys;
    SetLookupObserver([&](const QString& key) { keys.insert(key); });
    scene.show();
    SetLookupObserver(nullptr);
    EXPECT_FALSE(keys.empty()) << scene.name;
    for (const QString& key : keys) {
      EXPECT_TRUE(chs.HasKey("package", key.toStdString())) << scene.name << ": CHS.ini lacks " << key;
      EXPECT_TRUE(eng.HasKey("package", key.toStdString())) << scene.name << ": ENG.ini lacks " << key;
    }
  }
}

TEST(LanguageFilesTest, TheFilesHoldTheSameKeysAndNoEmptyValue) {
  // Both files list every key once; a key in one and not the other would
  // show an untranslated text in that language.
  auto keysOf = [](const char* file) {
    std::ifstream in(test::SourceDataDir() / file);
    std::set<std::string> keys;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == ';' || line[0] == '[') continue;
      const auto eq = line.find('=');
      EXPECT_NE(eq, std::string::npos) << file << ": " << line;
      EXPECT_LT(eq + 1, line.size()) << file << ": empty value in " << line;
      std::string key = line.substr(0, eq);
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(keys.insert(key).second) << file << ": " << key << " twice";
    }
    return keys;
  };
  EXPECT_EQ(keysOf("CHS.ini"), keysOf("ENG.ini"));
}

TEST(LanguageWindowTest, OkWritesTheChosenPosition) {
  test::LockedProgram program({"--records", "1"});
  TfrmLanguage w;
  test::ModalAnswer answer([](QWidget* dialog) {
    dialog->findChild<QComboBox*>("cbbLanguage")->setCurrentIndex(1);
    dialog->findChild<QPushButton*>("btnOK")->click();
  });
  w.exec();
  EXPECT_TRUE(w.Chosen);
  EXPECT_EQ(ConfigFile->ReadLanguageChoice(), 1);
}

}  // namespace
}  // namespace orvo
