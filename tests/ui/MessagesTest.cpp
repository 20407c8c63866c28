// The notice and question windows, the fixed notices and the DeviceStatus
// messages, and the handler frame's error display.
#include "app/ui/Messages.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <stdexcept>

#include "app/ui/HandlerFrame.h"
#include "app/ui/Translation.h"
#include "app/ui/UniMessageBox.h"
#include "app/ui/UniShowMessage.h"
#include "db/Database.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/QtApp.h"
#include "tests/support/ProgramFolder.h"

namespace orvo {
namespace {

using test::ModalAnswer;

// What a notice window showed.
struct Shown {
  // Filled by ShowAndRead while the window is open; buttonLeft is the OK button's x within the
  // window.
  QString title, message, button;
  int width = 0, buttonLeft = 0;
  bool onTop = false;
  QString name;
};

// Arms a ModalAnswer that reads the TfrmMessage as it opens and presses its OK, then runs call,
// which returns only after that click. A failed ASSERT returns from the lambda only, leaving s
// default-filled.
template <class Call>
Shown ShowAndRead(Call call) {
  Shown s;
  ModalAnswer answer([&](QWidget* w) {
    auto* m = qobject_cast<TfrmMessage*>(w);
    ASSERT_NE(m, nullptr);
    auto* ok = m->findChild<QPushButton*>("btnOK");
    // The braces follow Shown's field order: title, message, button, width, buttonLeft, onTop,
    // name.
    s = {m->windowTitle(), m->Message, ok->text(), m->width(), ok->x(),
         m->windowFlags().testFlag(Qt::WindowStaysOnTopHint), m->objectName()};
    ok->click();
  });
  call();
  // Fails the test when call showed no window at all.
  EXPECT_TRUE(answer.Answered());
  return s;
}

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { test::QtApp(); }
  // Clears the language globals so a language file opened by one test does not translate texts in
  // the next.
  void TearDown() override {
    LanguageFile.reset();
    LanguageChoice = 0;
  }
  test::ProgramFolder folder;
};

TEST_F(MessagesTest, TheNoticeIsTenPixelsACharacterAtLeast130WithItsButtonCentred) {
  struct Case {
    QString message;
    int width;
  };
  // Width is 10 pixels a character with a floor of 130; a Chinese character counts as two. So 20
  // characters give 200, and 7 Chinese plus 2 give 16, which gives 160.
  const Case cases[] = {
      {"", 130},
      {"abcdefghijkl", 130},                                             // 12 characters
      {"abcdefghijklmnopqrst", 200},                                     // 20 characters
      {QString::fromUtf8("\xE8\xBF\x9E\xE6\x8E\xA5\xE6\x88\x90\xE5\x8A\x9F\xE4\xBA\x86\xE5\x90\x97"), 130},  // six Chinese count as 12
      {QString::fromUtf8("\xE8\xBF\x9E\xE6\x8E\xA5\xE5\xA4\xB1\xE8\xB4\xA5") + "abc", 130},            // 4 Chinese + 3 = 11
      {QString::fromUtf8("\xE6\x95\xB0\xE6\x8D\xAE\xE5\xBA\x93\xE8\xBF\x9E\xE6\x8E\xA5\xE5\xA4\xB1\xE8\xB4\xA5 x"), 160},  // 7 Chinese + 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    const Shown s = ShowAndRead([&] { ShowNotice("tip", c.message, "OK"); });
    EXPECT_EQ(s.width, c.width);
    // 75 is the button width, so with integer division a 200-wide notice puts the button at 100 -
    // 37 = 63.
    EXPECT_EQ(s.buttonLeft, c.width / 2 - 75 / 2);
    EXPECT_EQ(s.message, c.message);
  }
}

TEST_F(MessagesTest, TheNoticeStaysOnTopAndCentresOnTheMainWindow) {
  QWidget mainWindow;
  mainWindow.setObjectName("frmMain");
  mainWindow.setGeometry(300, 200, 697, 548);
  mainWindow.show();
  QPoint noticeCentre;
  // The first showing only records where the notice sits; the second reads its flags and name.
  ModalAnswer answer([&](QWidget* w) { noticeCentre = w->frameGeometry().center(); });
  ShowTip("success");
  EXPECT_TRUE(answer.Answered());
  const Shown s = ShowAndRead([] { ShowTip("success"); });
  EXPECT_TRUE(s.onTop);
  EXPECT_EQ(s.name, "frmMessage");
  // Up to 4 pixels of Manhattan distance allows each axis to be off by the rounding of the two
  // halves.
  EXPECT_LE((noticeCentre - mainWindow.frameGeometry().center()).manhattanLength(), 4)
      << "centres differ by more than the rounding of their halves";
}

TEST_F(MessagesTest, TheNoticeTranslatesItsTextsCapitalisingOnlyTheMessage) {
  folder.WriteFile("ENG.ini", "[package]\nTip=note\nsuccess=all done\nOK=fine\n");
  OpenLanguageFile(1);
  const Shown s = ShowAndRead([] { ShowSuccess(); });
  EXPECT_EQ(s.title, "note");
  // Only the message is capitalised after translation: "all done" becomes "All done", while "note"
  // and "fine" stay as written.
  EXPECT_EQ(s.message, "All done");
  EXPECT_EQ(s.button, "fine");
}

TEST_F(MessagesTest, FixedNoticesAndStatusMessages) {
  struct Case {
    void (*show)();
    const char* message;
  };
  const Case fixed[] = {{ShowRangeError, "range error"},
                        {ShowSuccess, "success"},
                        {ShowConnectedSuccess, "connected success"},
                        {ShowConnectedFail, "connected fail"},
                        {ShowFail, "fail"}};
  for (const Case& c : fixed) {
    const Shown s = ShowAndRead(c.show);
    EXPECT_EQ(s.message, c.message);
    EXPECT_EQ(s.title, "Tip");
    EXPECT_EQ(s.button, "OK");
  }
  // Statuses without a text of their own all show "Fail"; status 11 has one.
  for (int status : {1, 3, 200}) {
    EXPECT_EQ(ShowAndRead([&] { ShowStatusMessage(static_cast<std::uint8_t>(status)); }).message,
              "Fail")
        << status;
  }
  EXPECT_EQ(ShowAndRead([] { ShowStatusMessage(11); }).message, "no record");
}

TEST_F(MessagesTest, EveryStatusHasItsText) {
  const std::map<int, QString> named = {
      {0, "Success"},          {2, "Connected fail"},  {4, "Finger is full"},
      {5, "No user"},          {6, "Finger occupied"}, {7, "User occupied"},
      {8, "Timeout"},          {9, "Period time invalidset"},
      {10, "Id is not be used"}, {11, "no record"}};
  // Covers every value a std::uint8_t can hold.
  for (int status = 0; status <= 255; ++status) {
    const auto it = named.find(status);
    EXPECT_EQ(StatusText(static_cast<std::uint8_t>(status)), it != named.end() ? it->second : "Fail")
        << status;
  }
  // Untranslated whatever the language.
  folder.WriteFile("CHS.ini", "[package]\nNouser=\xE6\x97\xA0\xE7\x94\xA8\xE6\x88\xB7\n");
  // The CHS file has an entry for the no-user text, yet StatusText still gives the English text.
  OpenLanguageFile(0);
  EXPECT_EQ(StatusText(5), "No user");
}

// A database's refusal says its cause first, in the program's language;
// every cause has its text in both language files.
TEST_F(MessagesTest, ADatabaseErrorSaysItsCauseFirst) {
  const std::pair<int, QString> languages[] = {{0, "数据库所在磁盘已满"}, {1, "The disk of the database is full"}};
  for (const auto& [choice, diskFull] : languages) {
    SCOPED_TRACE(choice);
    OpenLanguageFile(choice);
    // The cause text comes first, then a colon, a line break and the database's own message.
    EXPECT_EQ(ErrorText(db::Error("disk I/O error", "13", db::ErrorCause::DiskFull)), diskFull + ":\ndisk I/O error");
    for (const auto cause : {db::ErrorCause::Busy, db::ErrorCause::UniqueKey, db::ErrorCause::ServerLost,
                             db::ErrorCause::ReadOnly, db::ErrorCause::Access}) {
      // A translation key is the text with its spaces removed. The test takes a result equal to
      // that bare key as a missing entry.
      const QString key = QString(db::CauseText(cause)).remove(' ');
      EXPECT_NE(TranslateText(db::CauseText(cause)), key) << key.toStdString();
    }
  }
  // With no language file and no cause given, an error's text passes through unchanged.
  LanguageFile.reset();
  LanguageChoice = 0;
  EXPECT_EQ(ErrorText(db::Error("no such table: t", "1")), "no such table: t");
  EXPECT_EQ(ErrorText(std::runtime_error("plain")), "plain");
}

// What a question window showed, and the answer given by pressing a button
// (or the close box when button is null).
struct Asked {
  int width = 0;
  QPoint yes, no;
  QString message, title;
  bool answer = false;
};

// button is the object name of the button to press; null closes the box instead. width is what the
// caller asks AskYesNo for.
Asked AskAndPress(const QString& message, std::uint16_t width, const char* button) {
  Asked a;
  ModalAnswer answer([&](QWidget* w) {
    auto* box = qobject_cast<TfrmMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    a.width = box->width();
    a.yes = box->findChild<QPushButton*>("btnYes")->pos();
    a.no = box->findChild<QPushButton*>("btnNo")->pos();
    a.message = box->Message;
    a.title = box->windowTitle();
    if (button)
      box->findChild<QPushButton*>(button)->click();
    else
      box->close();
  });
  a.answer = AskYesNo(message, width);
  return a;
}

TEST_F(MessagesTest, TheQuestionIsAtLeast200WideWithButtonsInTheirPlaces) {
  // Asked widths under 200 are raised to 200, and 350 is kept. The buttons stay at (16,80) and
  // (112,80) whatever the width.
  for (auto [asked, shown] : {std::pair{100, 200}, {200, 200}, {350, 350}}) {
    const Asked a = AskAndPress("do you want to continue?", static_cast<std::uint16_t>(asked), "btnNo");
    EXPECT_EQ(a.width, shown) << asked;
    EXPECT_EQ(a.yes, QPoint(16, 80));
    EXPECT_EQ(a.no, QPoint(112, 80));
    EXPECT_EQ(a.title, "MessageBox");
  }
}

TEST_F(MessagesTest, OnlyYesAnswersYes) {
  EXPECT_TRUE(AskAndPress("sure?", 200, "btnYes").answer);
  EXPECT_FALSE(AskAndPress("sure?", 200, "btnNo").answer);
  EXPECT_FALSE(AskAndPress("sure?", 200, nullptr).answer) << "the close box answers no";
}

TEST_F(MessagesTest, TheQuestionIsTranslatedWithItsFirstLetterCapitalised) {
  // The key is the question without spaces; the shown text "go on?" is capitalised, and the title
  // is not.
  folder.WriteFile("ENG.ini", "[package]\nMessageBox=question\ndoyouwanttocontinue?=go on?\n");
  OpenLanguageFile(1);
  const Asked a = AskAndPress("do you want to continue?", 200, "btnYes");
  EXPECT_EQ(a.message, "Go on?");
  EXPECT_EQ(a.title, "question");
}

TEST_F(MessagesTest, AnErrorEscapingAHandlerIsShownWithItsOwnText) {
  // Only the window title is looked up here; the message keeps the error's own text.
  folder.WriteFile("CHS.ini", "[package]\nError=\xE9\x94\x99\xE8\xAF\xAF\n");
  OpenLanguageFile(0);
  bool after = false;
  const Shown s = ShowAndRead([&] {
    RunHandler([] { throw std::runtime_error("no such table: ORVO_X"); });
    // Reached only if RunHandler caught the error and showed it, rather than letting it escape.
    after = true;
  });
  EXPECT_TRUE(after) << "the error goes no further than the handler";
  EXPECT_EQ(s.message, "no such table: ORVO_X");
  EXPECT_EQ(s.title, QString::fromUtf8("\xE9\x94\x99\xE8\xAF\xAF"));

  // A long text wraps instead of widening the window past the screen.
  const Shown longError =
      ShowAndRead([] { ShowGeneralError(QString(300, QChar('x'))); });
  EXPECT_LE(longError.width, 520);
}

}  // namespace
}  // namespace orvo
