// TranslateText and TranslateForm against language files written by the
// test.
#include "app/ui/Translation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/widgets/TCaptionPanel.h"
#include "app/ui/widgets/TLabeledEdit.h"
#include "tests/support/QtApp.h"
#include "tests/support/ProgramFolder.h"

namespace orvo {
namespace {

// Each test gets a fresh program folder, and TearDown resets the shared LanguageFile and
// LanguageChoice so that the next test starts with no language file open and choice 0.
class TranslationTest : public ::testing::Test {
 protected:
  // The Qt application has to exist before any test builds widgets or translates Qt texts.
  void SetUp() override { test::QtApp(); }
  void TearDown() override {
    LanguageFile.reset();
    LanguageChoice = 0;
  }
  // Opens a language file with these [package] lines for the given choice.
  void Open(std::uint8_t choice, const std::string& entries) {
    // Choice 0 writes CHS.ini and any other choice writes ENG.ini, the file OpenLanguageFile picks
    // for that choice; the entries are placed under a [package] header.
    folder.WriteFile(choice != 0 ? "ENG.ini" : "CHS.ini", "[package]\n" + entries);
    OpenLanguageFile(choice);
  }
  test::ProgramFolder folder;
};

TEST_F(TranslationTest, BeforeALanguageFileIsOpenTextsStayAsTheyAre) {
  // With no file open, texts come back unchanged, even a blank one. With a file open, a blank text
  // gives an empty text instead, as the next test shows.
  LanguageFile.reset();
  EXPECT_EQ(TranslateText("DB connected fail", true), "DB connected fail");
  EXPECT_EQ(TranslateText("   ", true), "   ");
}

// The entry keys are written without spaces and in lower case, so "machine id" is looked up as
// machineid, "Success" matches success, and the "?" stays part of the key.
TEST_F(TranslationTest, KeysLoseTheirSpacesAndMatchWithoutRegardToCase) {
  Open(1, "machineid=Machine Id\nsuccess=completed\ndoyouwanttocontinue?=Continue anyway?\n");
  EXPECT_EQ(TranslateText("machine id", false), "Machine Id");
  EXPECT_EQ(TranslateText("Success", false), "completed");
  EXPECT_EQ(TranslateText("success", false), "completed");
  EXPECT_EQ(TranslateText("do you want to continue?", false), "Continue anyway?");
}

TEST_F(TranslationTest, BlankTextsGiveAnEmptyText) {
  Open(0, "");
  // Streaming the input into the failure message shows which blank text failed.
  for (const char* blank : {"", "   ", " \t ", "\r\n"}) EXPECT_EQ(TranslateText(blank, true), "") << blank;
}

TEST_F(TranslationTest, AMissingEntryShowsItsKey) {
  Open(1, "");
  // With no entry, the key is returned with its spaces removed and, under choice 1 with capitals
  // asked for, its first letter raised: "connected fail" becomes connectedfail, then
  // Connectedfail.
  EXPECT_EQ(TranslateText("connected fail", true), "Connectedfail");
  EXPECT_EQ(TranslateText("connected fail", false), "connectedfail");
  EXPECT_EQ(TranslateText("a\tb c", false), "a\tbc") << "only spaces leave the key";

  // Calling TearDown by hand clears the open file and the choice in the middle of the test, so the
  // same text can be tried under choice 0, where it is not capitalised.
  TearDown();
  Open(0, "");
  EXPECT_EQ(TranslateText("connected fail", true), "connectedfail");
}

TEST_F(TranslationTest, OnlyChoiceOneCapitalisesAndOnlyTheLettersAToZ) {
  const std::string entries = "success=completed\nnumber=1st\naccent=\xC3\xA9t\xC3\xA9\n";
  Open(1, entries);
  EXPECT_EQ(TranslateText("success", true), "Completed");
  EXPECT_EQ(TranslateText("success", false), "completed");
  // A first character outside a to z, here a digit, is left as it is.
  EXPECT_EQ(TranslateText("number", true), "1st");
  EXPECT_EQ(TranslateText("accent", true), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));

  // Choice 2 rewrites and opens ENG.ini, yet capitals stay off.
  Open(2, entries);  // English too, but no capitals
  EXPECT_EQ(LanguageFile->Path().filename(), "ENG.ini");
  EXPECT_EQ(TranslateText("success", true), "completed");
}

TEST_F(TranslationTest, TheChoiceSelectsTheFile) {
  // Both files are written directly, so reopening with another choice switches what the same key
  // gives.
  folder.WriteFile("CHS.ini", "[package]\nport=\xE7\xAB\xAF\xE5\x8F\xA3\n");
  folder.WriteFile("ENG.ini", "[package]\nport=Port\n");
  OpenLanguageFile(0);
  EXPECT_EQ(TranslateText("port", false), QString::fromUtf8("\xE7\xAB\xAF\xE5\x8F\xA3"));
  OpenLanguageFile(1);
  EXPECT_EQ(TranslateText("port", false), "Port");
}

TEST_F(TranslationTest, AMissingLanguageFileIsNoError) {
  // Removing the file makes sure it is absent; the lookup then falls back to the key, capitalised
  // under choice 1.
  std::filesystem::remove(folder / "ENG.ini");
  OpenLanguageFile(1);
  EXPECT_EQ(TranslateText("user id", true), "Userid");
}

// A window with one component of every kind, and some that must stay as
// they are.
struct SampleWindow {
  // The window comes first among the members, so it exists before the members below use it as
  // their parent; it owns and deletes those children.
  QWidget window;
  QAction* menuItem = new QAction("&File", &window);
  TLabeledEdit* labeledEdit = new TLabeledEdit(&window);
  QLabel* label = new QLabel("user id", &window);
  QPushButton* button = new QPushButton("Set Port", &window);
  QGroupBox* group = new QGroupBox("Condition", &window);
  QRadioButton* radio = new QRadioButton("allrecords", group);
  TCaptionPanel* panel = new TCaptionPanel(&window);
  QPushButton* buttonOnPanel = new QPushButton("Query", panel);
  QComboBox* unselected = new QComboBox(&window);
  QComboBox* secondSelected = new QComboBox(&window);
  QTableView* grid = new QTableView(&window);
  // Zero rows and two columns; only the header labels set in the constructor are translated.
  QStandardItemModel model{0, 2};
  QToolBar* toolBar = new QToolBar(&window);
  // addAction makes the action and the tool button that shows it, which the test later fetches
  // with widgetForAction.
  QAction* toolAction = toolBar->addAction("User Info");
  QToolButton* toolButton = new QToolButton(&window);
  QStatusBar* statusBar = new QStatusBar(&window);
  QLabel* statusPanel = new QLabel("records", statusBar);
  QLineEdit* edit = new QLineEdit("name", &window);
  QSpinBox* spin = new QSpinBox(&window);
  // A dialog is a window of its own, so TranslateForm of the main window must leave its label
  // alone.
  QDialog* dialog = new QDialog(&window);
  QLabel* dialogLabel = new QLabel("name", dialog);

  SampleWindow() {
    window.setWindowTitle("system setting");
    labeledEdit->setLabelText("name");
    panel->SetCaption("refresh");
    for (QComboBox* c : {unselected, secondSelected}) c->addItems({"male", "female"});
    // Index -1 leaves nothing selected; translating the items must keep both the -1 and the 1
    // below.
    unselected->setCurrentIndex(-1);
    secondSelected->setCurrentIndex(1);
    model.setHorizontalHeaderLabels({"record no", "usertype"});
    grid->setModel(&model);
    toolButton->setText("Read Time");
    statusBar->addWidget(statusPanel);
    // The suffix would match an entry, which shows that spin boxes are skipped rather than missing
    // from the entries.
    spin->setSuffix(" name");
  }
};

TEST_F(TranslationTest, TranslateFormTranslatesEveryKindOfComponent) {
  // "File" is written with a capital letter, and it still matches "&File" once the & is dropped
  // and case is ignored.
  Open(1,
       "systemsetting=System Setting\nFile=Data file\nname=name\nuserid=User Id\n"
       "SetPort=Set port\nCondition=conditions\nallrecords=all records\nrefresh=refresh\n"
       "Query=Query\nmale=male\nfemale=female\nrecordno=No.\nusertype=type\n"
       "UserInfo=User Info\nReadTime=Read time\nrecords=records\n");
  SampleWindow s;
  TranslateForm(&s.window);

  EXPECT_EQ(s.window.windowTitle(), "System Setting");
  EXPECT_EQ(s.menuItem->text(), "Data file") << "looked up without the &";
  // The labelled edit's text comes back capitalised and followed by four spaces.
  EXPECT_EQ(s.labeledEdit->labelText(), "Name    ");
  EXPECT_EQ(s.label->text(), "User Id");
  EXPECT_EQ(s.label->toolTip(), "User Id");
  EXPECT_EQ(s.button->text(), "Set port");
  EXPECT_EQ(s.button->toolTip(), "Set port");
  // Condition gives conditions, which is then capitalised; labels, buttons and tool buttons also
  // get the translation as their tool tip.
  EXPECT_EQ(s.group->title(), "Conditions");
  EXPECT_EQ(s.radio->text(), "All records");
  EXPECT_EQ(s.panel->Caption(), "Refresh");
  EXPECT_EQ(s.buttonOnPanel->text(), "Query");
  EXPECT_EQ(s.unselected->itemText(0), "Male");
  EXPECT_EQ(s.unselected->itemText(1), "Female");
  EXPECT_EQ(s.unselected->currentIndex(), -1);
  EXPECT_EQ(s.secondSelected->currentIndex(), 1);
  EXPECT_EQ(s.model.headerData(0, Qt::Horizontal).toString(), "No.");
  EXPECT_EQ(s.model.headerData(1, Qt::Horizontal).toString(), "Type");
  EXPECT_EQ(s.toolButton->text(), "Read time");
  EXPECT_EQ(s.toolButton->toolTip(), "Read time");

  // A tool bar button shows its action's text, translated once.
  EXPECT_EQ(s.toolAction->text(), "User Info");
  // Its text equals the action's translated text, not a second lookup of "User Info".
  auto* actionButton = qobject_cast<QToolButton*>(s.toolBar->widgetForAction(s.toolAction));
  ASSERT_NE(actionButton, nullptr);
  EXPECT_EQ(actionButton->text(), "User Info");

  // Not touched: status bars, edits, spin edits, and other windows.
  EXPECT_EQ(s.statusPanel->text(), "records");
  EXPECT_EQ(s.edit->text(), "name");
  EXPECT_EQ(s.spin->suffix(), " name");
  EXPECT_EQ(s.dialogLabel->text(), "name");
}

TEST_F(TranslationTest, TranslateFormWithoutEntriesShowsTheKeys) {
  Open(0, "");
  SampleWindow s;
  TranslateForm(&s.window);
  // Under choice 0 with no entries, keys show without spaces and without capitals.
  EXPECT_EQ(s.window.windowTitle(), "systemsetting");
  EXPECT_EQ(s.labeledEdit->labelText(), "name    ");
  EXPECT_EQ(s.model.headerData(0, Qt::Horizontal).toString(), "recordno");
  EXPECT_EQ(s.secondSelected->currentIndex(), 1);
}

TEST_F(TranslationTest, TheObserverHearsEveryKeyLookedUp) {
  Open(0, "");
  QStringList keys;
  // The observer receives the key after its spaces are removed. The blank text never reaches it,
  // and after the observer is cleared, port is not recorded either.
  SetLookupObserver([&](const QString& key) { keys << key; });
  TranslateText("machine id", false);
  TranslateText("  ", false);
  SetLookupObserver(nullptr);
  TranslateText("port", false);
  EXPECT_EQ(keys, QStringList{"machineid"});
}

// Qt's own save dialog speaks the program's language (Qt's Chinese texts
// come with the package qt6-translations-l10n).
TEST_F(TranslationTest, QtsOwnWindowsFollowTheLanguageChoice) {
  const QString lookIn = "Look in:";
  // Choice 0 loads Qt's Chinese texts, so "Look in:" changes; choice 1 leaves Qt's English text.
  // ASSERT stops the test if loading fails.
  ASSERT_TRUE(UseQtTextsOf(0));
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
  ASSERT_TRUE(UseQtTextsOf(1));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
}

}  // namespace
}  // namespace orvo
