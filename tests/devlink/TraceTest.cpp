// The protocol log: one line per frame and per reply with the command's
// name, the bytes and what the reply meant; where the log goes (QXData.ini
// or the command line's file) and its header line.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>

#include "devlink/Connection.h"
#include "devlink/RecordCommands.h"
#include "tests/devlink/ScriptedLock.h"

namespace orvo::test {
namespace {

using namespace devlink;
using Lines = std::vector<std::string>;

// Whether text starts with a time stamp "2024-05-01 12:00:00.123 ".
bool StartsWithStamp(const std::string& text) {
  const std::string shape = "0000-00-00 00:00:00.000 ";
  if (text.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '0' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}
constexpr std::size_t kStampLength = 24;

class TraceTest : public ScriptedLockTest {
 protected:
  Lines Read(const std::string& name) const {
    std::ifstream in(folder / name);
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The lines without their time stamps (each checked first); the header
  // line is left out.
  Lines Entries(const std::string& name) const {
    Lines out;
    for (const std::string& line : Read(name)) {
      if (line.rfind("# ", 0) == 0) continue;
      EXPECT_TRUE(StartsWithStamp(line)) << line;
      out.push_back(line.substr(kStampLength));
    }
    return out;
  }

  void UseLog(const std::string& file) const {
    folder.WriteFile("QXData.ini", std::string(kDistinctWaits) + "[trace]\nfile=" + file + "\n");
  }

  std::size_t Headers(const std::string& name) const {
    std::size_t n = 0;
    for (const std::string& line : Read(name)) n += line.rfind("# ", 0) == 0;
    return n;
  }
};

TEST_F(TraceTest, EveryFrameAndReplyIsOneLineWithWhatTheReplyMeant) {
  UseLog("trace.log");
  lock.Answer(Hex("F6 01 C0 00 00 00 C1 F6"));
  lock.Answer(ReplyHeader(0xC4, 0));
  lock.Answer(ReplyHeader(0xC4, 11));
  lock.Silence(2);
  lock.Answer(ReplyHeader(0xC7, 0));
  lock.Answer(Truncated(ReplyHeader(0xC4, 0), 4));
  lock.Silence();

  ASSERT_EQ(OpenConnection(device, 1, 19200, 1), 1);
  std::uint16_t count = 0;
  EXPECT_EQ(DeleteRecord(device, 1, 0, count), 0);
  EXPECT_EQ(DeleteRecord(device, 1, 0, count), 11);
  EXPECT_EQ(DeleteRecord(device, 1, 0, count), 8);  // silent twice: sent again once
  EXPECT_EQ(DeleteRecord(device, 1, 0, count), 8);
  EXPECT_EQ(DeleteRecord(device, 1, 0, count), 8);
  EndCommand(device, 1);
  CloseConnection(device);

  const std::string del = "sent  DeleteRecord       8 bytes | F6 01 84 00 00 00 85 F6";
  EXPECT_EQ(Entries("trace.log"),
            (Lines{
                "open  port 1, 19200 baud: opened",
                "sent  WakeUp             8 bytes | F6 01 80 00 00 00 81 F6",
                "reply WakeUp             8 bytes | F6 01 C0 00 00 00 C1 F6 | answered",
                del,
                "reply DeleteRecord       8 bytes | F6 01 C4 00 00 00 C5 F6 | status 0 success",
                del,
                "reply DeleteRecord       8 bytes | F6 01 C4 00 00 0B CE F6 | status 11 no record",
                del,
                "reply DeleteRecord       0 bytes | - | no reply (status 8)",
                del,
                "reply DeleteRecord       0 bytes | - | no reply (status 8)",
                del,
                "reply DeleteRecord       8 bytes | F6 01 C7 00 00 00 C6 F6 | not a reply to this command (status 8)",
                del,
                "reply DeleteRecord       4 bytes | F6 01 C4 00 | cut short before the status (status 8)",
                "sent  EndCommand         8 bytes | F6 01 80 00 00 01 80 F6",
                "reply EndCommand         0 bytes | - | no answer",
                "close",
            }));

  const Lines lines = Read("trace.log");
  ASSERT_FALSE(lines.empty());
  const std::string& header = lines[0];
  EXPECT_TRUE(StartsWithStamp(header.substr(2))) << header;
  EXPECT_NE(header.find("protocol log of test_devlink, pid " + std::to_string(getpid()) + ", QXData "),
            std::string::npos)
      << header;
}

TEST_F(TraceTest, TheLogFollowsQXDataIniUnlessTheCommandLineChoseOne) {
  auto open = [&] {
    lock.Answer(Hex("F6 01 C0 00 00 00 C1 F6"));
    OpenConnection(device, 1, 19200, 1);
  };
  open();  // no [trace]: no log
  EXPECT_FALSE(std::filesystem::exists(folder / "trace.log"));

  UseLog("trace.log");  // a name alone lies in the program folder
  open();
  open();
  EXPECT_EQ(Headers("trace.log"), 1u) << "one header for the run, not one per link";
  EXPECT_EQ(Entries("trace.log").size(), 6u);

  device.trace.Override((folder / "cli.log").string());
  open();
  EXPECT_EQ(Entries("trace.log").size(), 6u);
  EXPECT_EQ(Headers("cli.log"), 1u);
  EXPECT_EQ(Entries("cli.log").size(), 3u);

  device.trace.Override(std::string());  // off, whatever QXData.ini says
  open();
  EXPECT_EQ(Entries("trace.log").size(), 6u);
  EXPECT_EQ(Entries("cli.log").size(), 3u);

  device.trace.Override(std::nullopt);  // QXData.ini decides again
  open();
  EXPECT_EQ(Entries("trace.log").size(), 9u);

  UseLog("");
  open();
  EXPECT_FALSE(device.trace.On());

  try {
    device.trace.Override((folder / "no such folder/x.log").string());
    ADD_FAILURE() << "a log that cannot be written was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no such folder/x.log"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(device.trace.On());
}

// A log on a full disk opened, took nothing and was never reported: the
// command line ended with code 0 and an empty log.
TEST_F(TraceTest, ALogThatTakesNoLineIsToldNotSilent) {
  try {
    device.trace.Override("/dev/full");
    ADD_FAILURE() << "a log on a full disk was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(device.trace.On());

  // Room for the header alone: the next line is lost, and switching the log
  // off tells so. In a child, whose file size limit stands for the full disk.
  const auto log = folder / "full.log";
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    device.trace.Override(log.string());
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(log));
    const rlimit limit{size, size};
    setrlimit(RLIMIT_FSIZE, &limit);
    device.trace.PortOpened(1, 19200, 0);
    try {
      device.trace.Override(std::string());
    } catch (const std::runtime_error& e) {
      _exit(std::string(e.what()).find("full.log lost lines") != std::string::npos ? 3 : 4);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the lost line was not told";
}

TEST_F(TraceTest, APortThatDidNotOpenSaysWhy) {
  device.trace.Override((folder / "trace.log").string());
  struct Case {
    int error;
    const char* text;
  } cases[] = {
      {0, "open  port 3, 9600 baud: opened"},
      {EBUSY, "open  port 3, 9600 baud: not opened, in use by another program"},
      {ENOENT, "open  port 3, 9600 baud: not opened, No such file or directory"},
  };
  Lines expected;
  for (const Case& c : cases) {
    device.trace.PortOpened(3, 9600, c.error);
    expected.push_back(c.text);
  }
  EXPECT_EQ(Entries("trace.log"), expected);
}

}  // namespace
}  // namespace orvo::test
