// Paced reads on the real libraries: libQXData.so over libHComm.so and a
// pseudo-terminal, against a lock on the test's own end of the line and
// against orvo-locksim keeping the pace of a real line.

#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "common/ExchangeFile.h"
#include "devlink/QXData.h"
#include "tests/devlink/PseudoTerminal.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

using std::chrono::milliseconds;

// Port 1 is mapped to the pseudo-terminal or simulator, and machine 1 is the lock address passed
// to every QX_ call.
constexpr std::uint8_t kPort = 1;
constexpr std::uint8_t kMachine = 1;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// x5.xml holds four values per record, recordno first, for 25 records in 100 values; the count
// stops at the first record whose number is empty.
int RecordsInBlock() {
  std::array<std::string, 4> names;
  std::array<std::string, 100> values;
  ReadExchangeFile("x5.xml", names, values);
  int n = 0;
  while (n < 25 && !values[4 * static_cast<std::size_t>(n)].empty()) ++n;
  return n;
}

// A block of 25 records, record k in slot k.
std::vector<std::uint8_t> RecordBlockReply() {
  // A 9-byte header, 25 slots of 12 bytes with record k in slot k, then 0 and F6: 9 + 300 + 2 =
  // 311 bytes.
  std::vector<std::uint8_t> r{0xF6, 0x01, 0xC3, 0, 0, 0, 0xC2, 0xF6, 0xF6};
  for (std::uint8_t k = 1; k <= 25; ++k) {
    const std::uint8_t slot[12] = {0, 0, k, 0, 5, 1, 9, 5, 1, 14, 30, 0};
    r.insert(r.end(), slot, slot + 12);
  }
  r.push_back(0);
  r.push_back(0xF6);
  return r;
}

// The thread plays the lock: it answers the 8-byte wake-up with 22 bytes, then sends the record
// block in two parts with a 150 ms pause, three times the 50 ms idle gap.
TEST(PacedRoundTripTest, ReplyThatPausesLongerThanTheIdleGapIsReadWhole) {
  ProgramFolder folder;
  PseudoTerminal line;
  folder.MapPort(kPort, line.SlavePath());
  // The idle gap of the serial library is 50 ms; the lock pauses 150 ms.
  folder.WriteFile("QXData.ini", "[info]\ns_readRecord=1000\n[timing]\npaced=1\n");
  folder.WriteFile("HComm.ini", "[ports]\n1=" + line.SlavePath() + "\n[timing]\nidle=50\n");
  std::thread lock([&] {
    line.ReadMaster(8, milliseconds(2000));  // the wake-up
    line.WriteMaster(std::vector<std::uint8_t>(22, 1));
    line.ReadMaster(8, milliseconds(2000));  // the record read
    const auto reply = RecordBlockReply();
    line.WriteMaster({reply.begin(), reply.begin() + 100});
    std::this_thread::sleep_for(milliseconds(150));
    line.WriteMaster({reply.begin() + 100, reply.end()});
  });
  const std::uint8_t opened = QX_OpenConnection(kPort, 19200, kMachine);
  const auto start = std::chrono::steady_clock::now();
  // A failed open yields 255 and skips the record read, so the thread is still joined and the
  // ASSERT on opened reports the failure.
  const std::uint8_t status = opened ? QX_ReadRecord(kMachine, 1) : 255;
  const auto took = std::chrono::steady_clock::now() - start;
  lock.join();
  QX_CloseConnection();
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(RecordsInBlock(), 25);
  // s_readRecord is 1000 ms, so finishing sooner shows the read waited out the pause instead of
  // sending again after a whole wait.
  EXPECT_LT(took, milliseconds(1000)) << "read whole before the wait was up, not sent again";
}

// Blocks are read from 1, 26 and 51, giving 25 + 25 + 10 = 60 records; the read from 76 ends with
// status 11. The next < 1000 bound stops the loop if the end never comes.
TEST(PacedRoundTripTest, DownloadFromALockAtTheLinesPaceIsCompleteWithoutFallingBack) {
  ProgramFolder folder;
  LockSimProcess sim({"--records", "60", "--baud-pace", "--delay", "20"});
  folder.MapPort(kPort, sim.PtyPath());
  const auto log = folder / "protocol.log";
  folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=200\ns_readRecord=500\n[timing]\npaced=1\n[trace]\nfile=" +
                                     log.string() + "\n");
  ASSERT_EQ(QX_OpenConnection(kPort, 9600, kMachine), 1);
  int records = 0;
  std::int32_t next = 1;
  std::uint8_t status = 0;
  while ((status = QX_ReadRecord(kMachine, next)) == 0 && next < 1000) {
    records += RecordsInBlock();
    next += 25;
  }
  QX_EndCommand(kMachine);
  QX_CloseConnection();
  EXPECT_EQ(status, 11) << "the end of the records";
  EXPECT_EQ(records, 60);
  // Any "fallback" line in the trace means a paced read failed to finish within its wait at the
  // simulator's line pace.
  EXPECT_EQ(FileText(log).find("fallback"), std::string::npos) << FileText(log);
}

}  // namespace
}  // namespace orvo::test
