// Prints how long the simulated lock takes with a log of a million records:
// in-process (generate, format, parse, one block reply) and as the real
// program over its pseudo-terminal (start from a saved state, block reads
// from the middle of the log).

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/LockSimProcess.h"
#include "tests/support/ProgramFolder.h"
#include "tools/locksim/Lock.h"
#include "tools/locksim/SampleLock.h"
#include "tools/locksim/StateFile.h"

namespace {

namespace ls = orvo::locksim;
using Clock = std::chrono::steady_clock;

// A million records, so that block reads from the middle of the log start far from both ends.
constexpr std::uint32_t kRecords = 1'000'000;
// 500,000: every block read below starts here or 25 records further on per step.
constexpr std::uint32_t kMiddle = kRecords / 2;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Builds the same request that ExchangeBlock writes by hand, for the in-process lock: the start
// record number goes into three bytes, high byte first, so only its low 24 bits are sent (500,000
// = 0x07A120 gives 0x07, 0xA1, 0x20).
ls::Frame ReadRecordFrame(std::uint32_t from) {
  ls::Frame f;
  f.machineId = 1;
  f.code = ls::code::kReadRecord;
  f.params = {static_cast<std::uint8_t>(from >> 16), static_cast<std::uint8_t>(from >> 8),
              static_cast<std::uint8_t>(from)};
  return f;
}

// Sends one block read and waits for its 311 bytes; returns the first
// record number of the block, or -1.
long ExchangeBlock(int fd, std::uint32_t from) {
  // An 8-byte request with 0xF6 at both ends and the start record number in bytes 3 to 5, high
  // byte first; byte 6 is filled in once the others are set.
  std::uint8_t frame[8] = {0xF6,
                           1,
                           0x83,
                           static_cast<std::uint8_t>(from >> 16),
                           static_cast<std::uint8_t>(from >> 8),
                           static_cast<std::uint8_t>(from),
                           0,
                           0xF6};
  // The check byte is the XOR of bytes 1 to 5, so the two 0xF6 bytes and the check byte itself are
  // not included.
  frame[6] = frame[1] ^ frame[2] ^ frame[3] ^ frame[4] ^ frame[5];
  if (write(fd, frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) return -1;
  std::uint8_t reply[311];
  std::size_t got = 0;
  // The pseudo-terminal may hand the reply over in several pieces, so reads go on until all 311
  // bytes are in; a 2-second silence, end of file or read error gives -1.
  while (got < sizeof reply) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) return -1;
    const ssize_t n = read(fd, reply + got, sizeof reply - got);
    if (n <= 0) return -1;
    got += static_cast<std::size_t>(n);
  }
  // Reply bytes 9 to 11 hold a record number, high byte first; the caller compares it with the
  // requested start.
  return reply[9] << 16 | reply[10] << 8 | reply[11];
}

}  // namespace

int main() {
  orvo::test::TempDir dir;
  std::printf("orvo-locksim with %u records\n", kRecords);

  auto t = Clock::now();
  const ls::LockState lock = ls::GenerateSampleLock(kRecords, 2000, 1, ls::LocalNow());
  std::printf("  generate the sample lock            %8.1f ms\n", MsSince(t));

  t = Clock::now();
  const std::string text = ls::FormatRecords(lock.records);
  std::printf("  format the record log (%5.1f MB)    %8.1f ms\n", text.size() / 1e6, MsSince(t));

  t = Clock::now();
  std::vector<ls::Record> parsed;
  ls::ParseRecords(text, "records", parsed);
  std::printf("  parse the record log                %8.1f ms\n", MsSince(t));

  const ls::StateFile state(dir / "big.state");
  t = Clock::now();
  state.Save(lock, true, true);
  std::printf("  save the state files                %8.1f ms\n", MsSince(t));

  ls::Lock inProcess(lock);
  constexpr int kReplies = 20000;
  t = Clock::now();
  std::size_t bytes = 0;
  // Starts run from 500,000 to 500,000 + 19,999 × 25 = 999,975, all inside the log.
  for (int i = 0; i < kReplies; ++i)
    bytes += inProcess.Handle(ReadRecordFrame(kMiddle + static_cast<std::uint32_t>(i) * 25))->data->size();
  std::printf("  block reply from the middle         %8.2f us each (%zu bytes)\n",
              MsSince(t) * 1000 / kReplies, bytes / kReplies);

  t = Clock::now();
  orvo::test::LockSimProcess sim({"--state", state.Path().string()});
  std::printf("  start the program from the state    %8.1f ms\n", MsSince(t));

  // Raw mode passes the bytes unchanged, with no echo or line buffering.
  const int fd = open(sim.PtyPath().c_str(), O_RDWR | O_NOCTTY);
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tcsetattr(fd, TCSANOW, &tio);
  constexpr int kExchanges = 200;
  t = Clock::now();
  int wrong = 0;
  for (int i = 0; i < kExchanges; ++i) {
    const std::uint32_t from = kMiddle + static_cast<std::uint32_t>(i) * 25;
    // A -1 from a failed exchange never equals the start, so failures also count as wrong.
    wrong += ExchangeBlock(fd, from) != static_cast<long>(from);
  }
  std::printf("  block read over the line            %8.2f ms each (%d of %d wrong)\n",
              MsSince(t) / kExchanges, wrong, kExchanges);
  close(fd);
  sim.Stop();

  dir.WriteFile("fresh/.keep", "");
  t = Clock::now();
  orvo::test::LockSimProcess generated({"--state", (dir / "fresh/new.state").string(), "--records",
                                        std::to_string(kRecords), "--users", "2000"});
  std::printf("  start the program with a new sample %8.1f ms (generate and save)\n", MsSince(t));
  // The exit status is nonzero if any block read over the line failed or returned the wrong block.
  return wrong == 0 ? 0 : 1;
}
