// The program's start-up when the database cannot be opened, run as the
// real program in a copied program folder on a virtual display (Xvfb): the
// notice "DB connected fail" appears, the test presses Return on it the way
// an operator would (xdotool), and the program ends with exit code 0 without
// ever showing its main window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <chrono>

#include "tests/support/QtApp.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

namespace orvo {
namespace {

using Clock = std::chrono::steady_clock;

// Runs xdotool on the display; its output, or nothing when it failed.
QString XDoTool(const QString& display, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  p.setProcessEnvironment(env);
  p.start("xdotool", args);
  p.waitForFinished(5000);
  return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
}

// An X server of the test's own, ready once it answers a client.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    for (int n = 140; n < 400 && name_.isEmpty(); ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
      server_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), "-screen", "0", "1024x768x24",
                                             "-nolisten", "tcp", "-noreset"});
      if (!server_.waitForStarted(5000)) return;
      const auto deadline = Clock::now() + std::chrono::seconds(5);
      while (Clock::now() < deadline && server_.state() == QProcess::Running) {
        const QString name = QStringLiteral(":%1").arg(n);
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !XDoTool(name, {"getdisplaygeometry"}).isEmpty()) {
          name_ = name;
          break;
        }
        QThread::msleep(20);
      }
      if (name_.isEmpty()) Stop();
    }
  }
  ~VirtualDisplay() { Stop(); }
  const QString& Name() const { return name_; }

 private:
  void Stop() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(3000)) server_.kill();
    server_.waitForFinished(3000);
  }
  QProcess server_;
  QString name_;
};

struct Outcome {
  bool noticeShown = false;
  bool mainWindowShown = false;
  bool ended = false;
  int exitCode = -1;
};

// noticeTitle: the start of the notice's title, a regular expression.
Outcome StartAndAnswer(const test::ProgramFolder& folder, const QString& display,
                       const QString& noticeTitle = "^tip") {
  Outcome out;
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("ORVO_PROGRAM_DIR", QString::fromStdString(folder.Path().string()));
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QString::fromStdString((folder / "OrvoManage").string()), {});
  if (!program.waitForStarted(5000)) return out;

  QString notice;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (notice.isEmpty() && Clock::now() < deadline && program.state() == QProcess::Running) {
    notice = XDoTool(display, {"search", "--onlyvisible", "--name", noticeTitle}).section('\n', 0, 0);
    if (notice.isEmpty()) QThread::msleep(100);
  }
  out.noticeShown = !notice.isEmpty();
  out.mainWindowShown = !XDoTool(display, {"search", "--onlyvisible", "--name", "^OrvoManage"}).isEmpty();
  if (out.noticeShown) {
    XDoTool(display, {"windowfocus", "--sync", notice});
    XDoTool(display, {"key", "--clearmodifiers", "Return"});
  }
  out.ended = program.waitForFinished(10000);
  if (!out.ended) {
    program.kill();
    program.waitForFinished(3000);
  }
  out.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  return out;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    for (const char* tool : {"Xvfb", "xdotool"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
    ASSERT_FALSE(display.Name().isEmpty()) << "no virtual display";
    folder.CopyBinaries();
  }
  VirtualDisplay display;
  test::ProgramFolder folder;
};

TEST_F(StartupTest, AMissingDatabaseFileEndsTheProgramAfterTheNotice) {
  const Outcome out = StartAndAnswer(folder, display.Name());
  EXPECT_TRUE(out.noticeShown);
  EXPECT_FALSE(out.mainWindowShown);
  EXPECT_TRUE(out.ended) << "the program did not end after the notice";
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "Orvo_Data.mdb")) << "no database is created";
}

TEST_F(StartupTest, AWrongKeyEndsTheProgramAfterTheNotice) {
  test::InstallDatabase(folder);
  folder.WriteFile("Orvo.ini", "[db]\npassword=not the key\n");
  const Outcome out = StartAndAnswer(folder, display.Name());
  EXPECT_TRUE(out.noticeShown);
  EXPECT_FALSE(out.mainWindowShown);
  EXPECT_TRUE(out.ended) << "the program did not end after the notice";
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(folder.ReadFile("Orvo.ini"), "[db]\npassword=not the key\n");
}

// An Orvo.ini that could not be read was taken as empty: the program opened
// the default database under the installed key and rewrote Orvo.ini. Now it
// shows the file in a notice and ends with code 1, having written nothing.
TEST_F(StartupTest, ASettingsFileThatCannotBeReadEndsTheProgramAfterANotice) {
  test::InstallDatabase(folder);
  for (const char* name : {"Orvo.ini", "Print.ini"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(folder / name);
    // A link to itself: unreadable for root as well.
    std::filesystem::create_symlink(name, folder / name);
    const Outcome out = StartAndAnswer(folder, display.Name(), "^Tip");
    EXPECT_TRUE(out.noticeShown);
    EXPECT_FALSE(out.mainWindowShown);
    EXPECT_TRUE(out.ended) << "the program did not end after the notice";
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / name)) << "the file was replaced";
    std::filesystem::remove(folder / name);
    // The next notice in the language of a readable Orvo.ini: English.
    folder.WriteFile("Orvo.ini", "[Language]\nchoice=1\n");
  }
}

}  // namespace
}  // namespace orvo
