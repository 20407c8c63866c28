// The command line: help, refusals of bad options, the --link symlink, and
// a clean end on SIGTERM and SIGINT.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

#include "tests/locksim/LockLine.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

using ::testing::HasSubstr;

// Runs the simulator to its end; returns its output and exit code.
std::pair<std::string, int> RunToEnd(const std::string& args) {
  // 2>&1 merges the error stream into the pipe, so refusal messages land in out.
  const std::string command = (BuildProgramDir() / "orvo-locksim").string() + " " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = pclose(p);
  // A run ended by a signal gives -1. That matches neither the 0 nor the 2 that the tests expect.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(LockSimCommandLine, HelpListsEveryOption) {
  const auto [text, code] = RunToEnd("--help");
  EXPECT_EQ(code, 0);
  // Fault names and signal names are checked as substrings too, not only the double-dash options.
  for (const char* option : {"--machine-id", "--link", "--state", "--records", "--users", "--seed", "--fault",
                             "silent", "wrong-code", "short", "bad-time", "silent-clock", "bad-clock",
                             "--clock-offset", "--silent-after", "--off-after", "--delay", "--baud-pace",
                             "--verbose", "--help", "SIGUSR1", "SIGUSR2"})
    EXPECT_THAT(text, HasSubstr(option));
}

TEST(LockSimCommandLine, BadOptionsAreRefusedWithAReason) {
  struct Case {
    const char* args;
    const char* message;
  };
  // Covers both "--option value" and "--option=value" forms, values out of range or unparsable,
  // and an option given without its value. Each case must exit with code 2 and print the quoted
  // reason.
  for (const Case& c :
       {Case{"--colour blue", "unknown option \"--colour\""},
        Case{"--machine-id 0", "--machine-id needs a whole number from 1 to 255, not \"0\""},
        Case{"--machine-id=256", "--machine-id needs a whole number from 1 to 255"},
        Case{"--records many", "--records needs a whole number"},
        Case{"--users 65536", "--users needs a whole number from 0 to 65535"},
        Case{"--fault loud",
             "--fault needs silent, wrong-code, short, bad-time, silent-clock or bad-clock, not \"loud\""},
        Case{"--clock-offset soon", "--clock-offset needs seconds from -8000000000 to 8000000000, not \"soon\""},
        Case{"--clock-offset=-9000000000", "--clock-offset needs seconds"},
        Case{"--clock-offset 5s", "--clock-offset needs seconds"},
        Case{"--delay", "--delay needs a value"}}) {
    SCOPED_TRACE(c.args);
    const auto [text, code] = RunToEnd(c.args);
    EXPECT_EQ(code, 2);
    EXPECT_THAT(text, HasSubstr(c.message));
  }
}

TEST(LockSimCommandLine, LinkPointsAtTheTerminalAndGoesAtTheEnd) {
  TempDir dir;
  const fs::path link = dir / "ttyORVO0";
  // A symlink already in place, pointing elsewhere, must be replaced, not refused.
  fs::create_symlink("/dev/null", link);  // an old link from an earlier run
  {
    LockSimProcess sim({"--link", link.string()});
    ASSERT_TRUE(fs::is_symlink(link));
    // The link must resolve to exactly the pseudo-terminal the simulator reports.
    EXPECT_EQ(fs::read_symlink(link), sim.PtyPath());
    LockLine line(link.string());
    // One exchange through the link shows it reaches a live simulator. 22 is the reply length the
    // test expects.
    EXPECT_EQ(line.Exchange(CommandFrame(0x80), 22).size(), 22u);
    sim.Stop();
    // Stop must leave an exit status of 0, not a death by signal.
    EXPECT_TRUE(WIFEXITED(sim.WaitStatus()) && WEXITSTATUS(sim.WaitStatus()) == 0)
        << "a clean end on SIGTERM";
  }
  // symlink_status sees a dangling link too, so this proves the link itself was removed, not just
  // its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(LockSimCommandLine, LinkNeverReplacesARegularFile) {
  TempDir dir;
  dir.WriteFile("ttyORVO0", "keep me");
  // Starting must fail, the message must name the reason, and the regular file must keep its
  // content.
  EXPECT_THAT(
      [&] {
        LockSimProcess sim({"--link", (dir / "ttyORVO0").string()});
      },
      ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("exists and is not a symlink")));
  EXPECT_EQ(dir.ReadFile("ttyORVO0"), "keep me");
}

TEST(LockSimCommandLine, SigintEndsCleanlyToo) {
  TempDir dir;
  const fs::path link = dir / "tty";
  LockSimProcess sim({"--link", link.string()});
  kill(sim.Pid(), SIGINT);
  // Waits at most 200 × 10 ms = 2 s for the process to end after SIGINT.
  for (int i = 0; i < 200 && sim.Running(); ++i) usleep(10000);
  ASSERT_FALSE(sim.Running());
  EXPECT_TRUE(WIFEXITED(sim.WaitStatus()) && WEXITSTATUS(sim.WaitStatus()) == 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

}  // namespace
}  // namespace orvo::test
