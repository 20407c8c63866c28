// libHComm.so over a real pseudo-terminal: the test holds the master side,
// HComm opens the slave through the port mapping in HComm.ini.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>

#include <gtest/gtest.h>

#include "hcomm/HComm.h"
#include "tests/devlink/PseudoTerminal.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

using Clock = std::chrono::steady_clock;

class HCommTest : public ::testing::Test {
 protected:
  void SetUp() override { SetIdle(100); }
  void TearDown() override { HCloseComm(); }

  void SetIdle(int ms) const {
    folder.WriteFile("HComm.ini", "[ports]\n1=" + pty.SlavePath() + "\n[timing]\nidle=" +
                                      std::to_string(ms) + "\n");
  }

  // HReadData of `wanted` bytes into a buffer first filled with 0xAA.
  std::vector<std::uint8_t> Read(int wanted, std::int32_t& count) const {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(wanted), 0xAA);
    count = wanted;
    HReadData(buffer.data(), &count);
    return buffer;
  }

  ProgramFolder folder;
  PseudoTerminal pty;
};

TEST_F(HCommTest, OpenFailsWithoutCrashing) {
  folder.WriteFile("plain.txt", "not a terminal");
  folder.MapPort(2, (folder / "absent").string());
  folder.MapPort(3, (folder / "plain.txt").string());
  struct Case {
    const char* name;
    std::uint8_t port;
    std::int32_t baud;
    int error;  // what HOpenError tells
  } cases[] = {
      {"port 0", 0, 19200, EINVAL},
      {"missing device", 2, 19200, ENOENT},
      {"not a terminal", 3, 19200, ENOTTY},
      {"baud rate termios does not know", 1, 12345, EINVAL},
      {"negative baud rate", 1, -9600, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HOpenComm(c.port, c.baud) & 0xFF, 0);
    EXPECT_EQ(HOpenError(), c.error);
  }
  for (std::int32_t baud : {9600, 19200, 38400, 115200}) {
    EXPECT_NE(HOpenComm(1, baud) & 0xFF, 0) << baud;
    EXPECT_EQ(HOpenError(), 0);
  }
}

// Two programs on one line would take each other's replies: while one holds
// the port, another process that opens it is refused and told so, and the
// first goes on as if nothing happened. Once the first lets go, the port is
// free again.
TEST_F(HCommTest, ASecondProgramIsRefusedWhileTheFirstHoldsThePort) {
  int go[2];
  int result[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The second program: it opens the port each time the first says so
    // and reports what it got, until the first hangs up.
    close(go[1]);
    close(result[0]);
    for (char step; read(go[0], &step, 1) == 1;) {
      const std::int32_t opened = HOpenComm(1, 19200) & 0xFF;
      const std::int32_t answer[2] = {opened, HOpenError()};
      HCloseComm();
      if (write(result[1], answer, sizeof answer) != sizeof answer) _exit(1);
    }
    _exit(0);
  }
  close(go[0]);
  close(result[1]);
  auto secondOpens = [&] {
    std::int32_t answer[2] = {-1, -1};
    EXPECT_EQ(write(go[1], "o", 1), 1);
    EXPECT_EQ(read(result[0], answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
    return std::pair(answer[0], answer[1]);
  };

  // A program that opens the terminal without this library meets its
  // exclusive mode (root alone may pass it). The mode must go with the
  // port: a descriptor that stays open on the terminal, as a simulated
  // lock keeps one, would otherwise keep it exclusive for good.
  const int other = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(other, 0);
  auto exclusive = [&] {
    int on = -1;
    EXPECT_EQ(ioctl(other, TIOCGEXCL, &on), 0);
    return on;
  };
  EXPECT_EQ(exclusive(), 0);

  ASSERT_NE(HOpenComm(1, 19200) & 0xFF, 0);
  EXPECT_EQ(exclusive(), 1);
  EXPECT_EQ(secondOpens(), std::pair(0, EBUSY));

  // The first still has the line to itself, both ways.
  const std::uint8_t frame[] = {0xF6, 0x01, 0x87, 0, 0, 0, 0x86, 0xF6};
  EXPECT_EQ(HSendData(frame, 8, 500), 8);
  EXPECT_EQ(pty.ReadMaster(8, std::chrono::seconds(2)), std::vector<std::uint8_t>(frame, frame + 8));
  pty.WriteMaster({0xF6, 0x01, 0xC7});
  std::int32_t count = 0;
  EXPECT_EQ(Read(3, count), (std::vector<std::uint8_t>{0xF6, 0x01, 0xC7}));

  HCloseComm();
  EXPECT_EQ(exclusive(), 0);
  EXPECT_EQ(secondOpens(), std::pair(1, 0)) << "the port is free once the first closed it";
  close(other);
  close(go[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(result[0]);
}

TEST_F(HCommTest, EveryByteValuePassesUnchangedBothWays) {
  ASSERT_NE(HOpenComm(1, 19200) & 0xFF, 0);
  std::vector<std::uint8_t> all(256);
  std::iota(all.begin(), all.end(), 0);  // CR, LF, XON, XOFF, ^C, DEL, 0xFF ...

  EXPECT_EQ(HSendData(all.data(), 256, 500), 256);
  EXPECT_EQ(pty.ReadMaster(256, std::chrono::seconds(2)), all);

  pty.WriteMaster(all);
  std::int32_t count = 0;
  EXPECT_EQ(Read(256, count), all);
  EXPECT_EQ(count, 256);
}

TEST_F(HCommTest, ReadReturnsOnceTheWantedCountIsIn) {
  SetIdle(3000);
  ASSERT_NE(HOpenComm(1, 19200) & 0xFF, 0);
  pty.WriteMaster({1, 2, 3, 4, 5, 6, 7, 8});
  const auto start = Clock::now();
  std::int32_t count = 0;
  const auto buffer = Read(8, count);
  // Far below the 3-second idle gap: the read did not wait for more.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(count, 8);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  pty.WriteMaster({9, 10, 11});
  EXPECT_EQ(Read(2, count), (std::vector<std::uint8_t>{9, 10}));
  EXPECT_EQ(Read(1, count), (std::vector<std::uint8_t>{11})) << "bytes past the count stay for the next read";
}

TEST_F(HCommTest, PartialReplyEndsAfterTheIdleGapAndLeavesTheRestUntouched) {
  ASSERT_NE(HOpenComm(1, 19200) & 0xFF, 0);
  pty.WriteMaster({0xF6, 0x01, 0xC3});
  std::int32_t count = 0;
  EXPECT_EQ(Read(8, count), (std::vector<std::uint8_t>{0xF6, 0x01, 0xC3, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(count, 3);

  EXPECT_EQ(Read(8, count), std::vector<std::uint8_t>(8, 0xAA)) << "nothing came";
  EXPECT_EQ(count, 0);
}

TEST_F(HCommTest, InputFromBeforeASendIsNotTakenForItsReply) {
  ASSERT_NE(HOpenComm(1, 19200) & 0xFF, 0);
  pty.WriteMaster({0xEE, 0xEE, 0xEE});  // a late reply to an earlier command
  usleep(50000);
  const std::uint8_t frame[] = {0xF6, 0x01, 0x87, 0, 0, 0, 0x86, 0xF6};
  HSendData(frame, 8, 500);
  EXPECT_EQ(pty.ReadMaster(8, std::chrono::seconds(2)), std::vector<std::uint8_t>(frame, frame + 8));
  pty.WriteMaster({0xF6, 0x01, 0xC7});
  std::int32_t count = 0;
  EXPECT_EQ(Read(3, count), (std::vector<std::uint8_t>{0xF6, 0x01, 0xC7}));
}

TEST_F(HCommTest, NoOpenPortSendsAndReadsNothing) {
  HCloseComm();
  const std::uint8_t frame[] = {0xF6};
  EXPECT_EQ(HSendData(frame, 1, 500), -1);
  std::int32_t count = 0;
  EXPECT_EQ(Read(4, count), std::vector<std::uint8_t>(4, 0xAA));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(HCloseComm(), 0);
}

TEST_F(HCommTest, OpeningAgainClosesTheOldPort) {
  auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
  };
  ASSERT_NE(HOpenComm(1, 19200) & 0xFF, 0);
  const auto once = openFiles();
  ASSERT_NE(HOpenComm(1, 38400) & 0xFF, 0);
  EXPECT_EQ(openFiles(), once);
  EXPECT_EQ(HOpenComm(0, 38400) & 0xFF, 0);
  EXPECT_EQ(openFiles(), once - 1) << "a failed open still closed the old port";
}

TEST_F(HCommTest, HangUpOnTheOtherSideIsNoReply) {
  ASSERT_NE(HOpenComm(1, 19200) & 0xFF, 0);
  pty.CloseMaster();
  std::int32_t count = 0;
  Read(8, count);
  EXPECT_EQ(count, 0);
  const std::uint8_t frame[] = {0xF6};
  HSendData(frame, 1, 100);  // must not hang or crash
}

}  // namespace
}  // namespace orvo::test
