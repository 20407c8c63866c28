// A record download as the program makes it (DownloadRecords: each block
// read from the lock, its exchange file written and read, its rows stored
// and committed) from orvo-locksim with --baud-pace --delay 20, at 19200 and
// 38400 baud, paced and fixed, against the floor the line sets:
//
//   floor = blocks x ((request + reply bytes) x 10 / baud + delay)
//
// For each speed it prints the floor, the paced time and its ratio to the
// floor, the fixed time and its ratio to the paced time, and what each
// block costs above the floor: once with the installed gap before each
// command (the guard a real lock may need, which the block's own work
// overlaps) and once with no gap. First, the program's own work per block
// with a lock that answers at once.
// Only full blocks are timed, from the first stored to the last; the open,
// the end frame and the backup are not.
//
//   bench_paced [RECORDS [S_READRECORD_MS]]   (default 10000 and 500, the installed wait)
//
// Times are wall-clock (the machine may be shared).

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/store/RecordDownload.h"
#include "app/store/Settings.h"
#include "app/store/UniData.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kPort = 1;
constexpr int kDelayMs = 20;
constexpr int kInstalledGapMs = 5;
constexpr int kRequestBytes = 8;
constexpr int kReplyBytes = 311;

struct Download {
  int blocks = 0;  // full blocks timed after the first
  double seconds = 0;
  double medianMs = 0;  // the middle block's time: the figure a shared machine disturbs least
  bool complete = false;
};

Download Run(const orvo::test::ProgramFolder& folder, int baud, bool paced, int gapMs, int waitMs,
             int records) {
  folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=200\ns_readRecord=" + std::to_string(waitMs) +
                                     "\n[timing]\npaced=" + (paced ? "1" : "0") +
                                     "\ngap=" + std::to_string(gapMs) + "\n");
  orvo::BaudRate = baud;
  std::vector<Clock::time_point> stored;
  int last = 0;
  const auto result = orvo::DownloadRecords(1, std::numeric_limits<std::int32_t>::max(),
                                            [&](const orvo::TBlockProgress& p) {
                                              if (p.backingUp || p.stored == last) return;
                                              last = p.stored;
                                              stored.push_back(Clock::now());
                                            });
  Download d;
  if (stored.size() < 2) {
    std::fprintf(stderr, "the lock did not answer at %d baud\n", baud);
    return d;
  }
  d.blocks = static_cast<int>(stored.size()) - 1;
  d.seconds = std::chrono::duration<double>(stored.back() - stored.front()).count();
  std::vector<double> blockMs;
  for (std::size_t k = 1; k < stored.size(); ++k)
    blockMs.push_back(std::chrono::duration<double, std::milli>(stored[k] - stored[k - 1]).count());
  std::ranges::nth_element(blockMs, blockMs.begin() + static_cast<std::ptrdiff_t>(blockMs.size() / 2));
  d.medianMs = blockMs[blockMs.size() / 2];
  d.complete = result.stored == records;
  return d;
}

double Floor(int blocks, int baud) {
  return blocks * ((kRequestBytes + kReplyBytes) * 10.0 / baud + kDelayMs / 1000.0);
}

double AboveFloorMs(const Download& d, int baud) { return (d.seconds - Floor(d.blocks, baud)) / d.blocks * 1000; }
double MedianAboveFloorMs(const Download& d, int baud) { return d.medianMs - Floor(1, baud) * 1000; }

void Report(int baud, int waitMs, const Download& paced, const Download& bare, const Download& fixed) {
  const double floor = Floor(paced.blocks, baud);
  const bool complete = paced.complete && bare.complete && fixed.complete;
  std::printf("%d baud, %d blocks timed, s_readRecord %d ms, lock delay %d ms%s\n", baud, paced.blocks, waitMs,
              kDelayMs, complete ? "" : "  (A DOWNLOAD ENDED EARLY)");
  std::printf("  line floor        %8.3f s\n", floor);
  std::printf("  paced, gap %d ms   %8.3f s   %5.2f x the floor       %6.2f ms a block above the floor (median %.2f)\n",
              kInstalledGapMs, paced.seconds, paced.seconds / floor, AboveFloorMs(paced, baud),
              MedianAboveFloorMs(paced, baud));
  std::printf("  paced, no gap     %8.3f s   %5.2f x the floor       %6.2f ms a block above the floor (median %.2f)\n",
              bare.seconds, bare.seconds / Floor(bare.blocks, baud), AboveFloorMs(bare, baud),
              MedianAboveFloorMs(bare, baud));
  std::printf("  fixed             %8.3f s   %5.2f x the paced time  %6.2f ms a block above the floor (median %.2f)\n",
              fixed.seconds, fixed.seconds / paced.seconds, AboveFloorMs(fixed, baud), MedianAboveFloorMs(fixed, baud));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int waitMs = argc > 2 ? std::atoi(argv[2]) : 500;
  orvo::test::ProgramFolder folder;
  orvo::test::InstallDatabase(folder);
  orvo::test::LockSimProcess sim(
      {"--records", std::to_string(records), "--baud-pace", "--delay", std::to_string(kDelayMs)});
  folder.MapPort(kPort, sim.PtyPath());
  const auto data = orvo::TData::Create();
  if (!data) return 1;
  std::printf("%d records from orvo-locksim --baud-pace --delay %d, stored by the program; HComm idle gap 50 ms\n",
              records, kDelayMs);
  // The program's own work per block, with a lock that answers at once on
  // a line without pace: what each block costs above the line and the
  // lock's delay.
  {
    orvo::test::LockSimProcess instant({"--records", std::to_string(records)});
    folder.MapPort(kPort, instant.PtyPath());
    for (int run = 1; run <= 3; ++run) {
      const Download d = Run(folder, 38400, true, 0, waitMs, records);
      std::printf("a lock that answers at once, run %d: %d blocks in %.3f s, %.3f ms a block (median %.3f)\n", run,
                  d.blocks, d.seconds, d.seconds / d.blocks * 1000, d.medianMs);
    }
  }
  folder.MapPort(kPort, sim.PtyPath());
  for (int baud : {19200, 38400}) {
    const Download paced = Run(folder, baud, true, kInstalledGapMs, waitMs, records);
    const Download bare = Run(folder, baud, true, 0, waitMs, records);
    const Download fixed = Run(folder, baud, false, kInstalledGapMs, waitMs, records);
    Report(baud, waitMs, paced, bare, fixed);
    std::fflush(stdout);
  }
  return 0;
}
