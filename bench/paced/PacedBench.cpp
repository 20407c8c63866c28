// A record download from orvo-locksim with --baud-pace --delay 20, paced
// and fixed, at 19200 and 38400 baud, against the floor the line sets:
//
//   floor = blocks x ((request + reply bytes) x 10 / baud + delay)
//
// For each speed it prints the floor, the paced time and its ratio to the
// floor, the fixed time and its ratio to the paced time, and what each
// block costs above the floor. Only the block reads are timed, from the
// first to the one that finds no more records; the open and the end frame
// are not.
//
//   bench_paced [RECORDS [S_READRECORD_MS]]   (default 10000 and 500, the installed wait)
//
// Times are wall-clock (the machine may be shared).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "devlink/QXData.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/ProgramFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kPort = 1;
constexpr std::uint8_t kMachine = 1;
constexpr int kDelayMs = 20;
constexpr int kRequestBytes = 8;
constexpr int kReplyBytes = 311;
constexpr int kRecordsPerBlock = 25;

struct Download {
  int blocks = 0;
  double seconds = 0;
  bool complete = false;
};

Download Run(const orvo::test::ProgramFolder& folder, int baud, bool paced, int waitMs, int records) {
  folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=200\ns_readRecord=" + std::to_string(waitMs) +
                                     "\n[timing]\npaced=" + (paced ? "1" : "0") + "\n");
  Download d;
  if (QX_OpenConnection(kPort, baud, kMachine) != 1) {
    std::fprintf(stderr, "the lock did not answer at %d baud\n", baud);
    QX_CloseConnection();
    return d;
  }
  const auto start = Clock::now();
  std::int32_t next = 1;
  std::uint8_t status = 0;
  do {
    status = QX_ReadRecord(kMachine, next);
    ++d.blocks;
    next += kRecordsPerBlock;
  } while (status == 0);
  d.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  d.complete = status == 11 && next - kRecordsPerBlock > records;
  QX_EndCommand(kMachine);
  QX_CloseConnection();
  return d;
}

double Floor(int blocks, int baud) {
  return blocks * ((kRequestBytes + kReplyBytes) * 10.0 / baud + kDelayMs / 1000.0);
}

void Report(int baud, int waitMs, const Download& paced, const Download& fixed) {
  const double floor = Floor(paced.blocks, baud);
  const auto above = [&](const Download& d) { return (d.seconds - Floor(d.blocks, baud)) / d.blocks * 1000; };
  std::printf("%d baud, %d blocks, s_readRecord %d ms, lock delay %d ms%s\n", baud, paced.blocks, waitMs,
              kDelayMs, paced.complete && fixed.complete ? "" : "  (A DOWNLOAD ENDED EARLY)");
  std::printf("  line floor   %8.3f s\n", floor);
  std::printf("  paced        %8.3f s   %5.2f x the floor       %6.1f ms a block above the floor\n",
              paced.seconds, paced.seconds / floor, above(paced));
  std::printf("  fixed        %8.3f s   %5.2f x the paced time  %6.1f ms a block above the floor\n",
              fixed.seconds, fixed.seconds / paced.seconds, above(fixed));
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int waitMs = argc > 2 ? std::atoi(argv[2]) : 500;
  orvo::test::ProgramFolder folder;
  orvo::test::LockSimProcess sim(
      {"--records", std::to_string(records), "--baud-pace", "--delay", std::to_string(kDelayMs)});
  folder.MapPort(kPort, sim.PtyPath());
  std::printf("%d records from orvo-locksim --baud-pace --delay %d; HComm idle gap 50 ms\n", records, kDelayMs);
  for (int baud : {19200, 38400}) {
    const Download paced = Run(folder, baud, true, waitMs, records);
    const Download fixed = Run(folder, baud, false, waitMs, records);
    Report(baud, waitMs, paced, fixed);
    std::fflush(stdout);
  }
  return 0;
}
