// Prints the time the device link takes beyond its configured waits (all
// set to 0 here): opening the link, one record block (311-byte reply,
// decoding, writing x5.xml), one user block, and writing and reading the
// exchange file alone. The simulated lock answers at once.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/ExchangeFile.h"
#include "devlink/QXData.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/ProgramFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Median and worst of `runs` calls, in milliseconds.
void Measure(const char* what, int runs, const std::function<void()>& call) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    call();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %8.3f ms   worst %8.3f ms   (%d runs)\n", what, ms[ms.size() / 2],
              ms.back(), runs);
}

}  // namespace

int main() {
  orvo::test::ProgramFolder folder;
  folder.WriteFile("QXData.ini",
                   "[info]\ns_wokeUp=0\ns_readRecord=0\ns_readUserInfo=0\ns_readDateTime=0\n");
  orvo::test::LockSimProcess sim({"--records", "5000", "--users", "1000"});
  folder.MapPort(1, sim.PtyPath());

  std::printf("serial line: pseudo-terminal, HComm idle gap 50 ms, every wait 0\n");
  Measure("QX_OpenConnection (lock answers at once)", 20, [] {
    if (QX_OpenConnection(1, 19200, 1) != 1) std::fprintf(stderr, "no answer\n");
  });

  int next = 1;
  Measure("QX_ReadRecord, block of 25 records", 100, [&] {
    if (QX_ReadRecord(1, next) != 0) std::fprintf(stderr, "record read failed\n");
    next += 25;
  });
  std::uint16_t user = 1;
  Measure("QX_ReadUserInfo, block of 50 users", 20, [&] {
    if (QX_ReadUserInfo(1, user) != 0) std::fprintf(stderr, "user read failed\n");
    user = static_cast<std::uint16_t>(user + 50);
  });
  double clock = 0;
  Measure("QX_ReadDateTime", 50, [&] { QX_ReadDateTime(1, &clock); });
  QX_CloseConnection();

  const std::vector<std::string> names{"recordno", "userid", "rectime", "backupno"};
  std::vector<std::string> values(100);
  for (std::size_t k = 0; k < 25; ++k) {
    values[4 * k] = std::to_string(100000 + k);
    values[4 * k + 1] = "300";
    values[4 * k + 2] = "2009-05-01 14:30:00";
    values[4 * k + 3] = "2";
  }
  Measure("WriteExchangeFile x5.xml, 25 records", 200,
          [&] { orvo::WriteExchangeFile("x5.xml", names, values); });
  std::vector<std::string> readNames(4), readValues(100);
  Measure("ReadExchangeFile x5.xml, 25 records", 200,
          [&] { orvo::ReadExchangeFile("x5.xml", readNames, readValues); });
  return 0;
}
