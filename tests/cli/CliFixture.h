#pragma once
// orvo-cli as a scheduled job runs it: a separate process on a program
// folder with the installed database, against the simulated lock.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LockSimProcess.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

namespace orvo {

using Lines = std::vector<std::string>;

struct CliRun {
  int code = -1;
  std::string out;
  std::string err;

  QJsonObject Json() const {
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out;
    return doc.object();
  }
  // Standard error is one line, or nothing.
  bool OneErrorLine() const {
    return !err.empty() && err.rfind("orvo-cli: ", 0) == 0 && err.find('\n') == err.size() - 1;
  }
};

inline Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CliTest : public ::testing::Test {
 protected:
  explicit CliTest(std::vector<std::string> simArgs = {"--records", "60", "--verbose"}) : sim(std::move(simArgs)) {
    test::InstallDatabase(folder);
    folder.MapPort(1, sim.PtyPath());
    folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=20\ns_readRecord=20\ns_readDateTime=20\ns_setDateTime=20\n");
  }

  // orvo-cli from the build with --folder pointing at the test's folder,
  // with no other way to find it.
  QProcess* Start(const QStringList& args) { return StartIn(folder, args); }

  QProcess* StartIn(const test::ProgramFolder& in, const QStringList& args) {
    auto* p = new QProcess;
    processes.emplace_back(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ORVO_PROGRAM_DIR");
    p->setProcessEnvironment(env);
    p->setProgram(QString::fromStdString((test::BuildProgramDir() / "orvo-cli").string()));
    p->setArguments(QStringList{"--folder", QString::fromStdString(in.Path().string())} + args);
    p->start();
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }

  static CliRun Finish(QProcess* p) {
    EXPECT_TRUE(p->waitForFinished(60000));
    return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1, p->readAllStandardOutput().toStdString(),
            p->readAllStandardError().toStdString()};
  }

  CliRun Cli(const QStringList& args) { return Finish(Start(args)); }

  test::ProgramFolder folder;
  test::LockSimProcess sim;
  std::vector<std::unique_ptr<QProcess>> processes;
};

}  // namespace orvo
