// orvo-locksim: a simulated door lock on a pseudo-terminal. See --help.

#include <cstdio>
#include <optional>
#include <utility>

#include "tools/locksim/Lock.h"
#include "tools/locksim/LockTime.h"
#include "tools/locksim/Options.h"
#include "tools/locksim/PseudoTerminal.h"
#include "tools/locksim/SampleLock.h"
#include "tools/locksim/Simulator.h"
#include "tools/locksim/StateFile.h"

namespace orvo::locksim {
namespace {

// The saved lock when there is one, else a new sample lock (saved at once
// when a state file is named, so the next run finds the same lock).
LockState InitialState(const Options& options, const StateFile* state) {
  if (state && state->Exists()) return state->Load();
  LockState sample = GenerateSampleLock(options.records, options.users, options.seed, LocalNow());
  if (state) state->Save(sample, true, true);
  return sample;
}

int Run(const Options& options) {
  Signals signals;  // before the line is announced: from then on tests signal us
  std::optional<StateFile> stateFile;
  if (!options.stateFile.empty()) stateFile.emplace(options.stateFile);
  const StateFile* state = stateFile ? &*stateFile : nullptr;
  LockState initial = InitialState(options, state);
  if (options.clockOffset) initial.clockOffset = *options.clockOffset;
  Lock lock(std::move(initial));

  PseudoTerminal pty;
  std::optional<TerminalLink> link;
  if (!options.link.empty()) link.emplace(options.link, pty.SlavePath());
  std::printf("%s\n", pty.SlavePath().c_str());
  std::fflush(stdout);

  Simulator(options, lock, state, pty, signals).Run();
  return 0;
}

}  // namespace
}  // namespace orvo::locksim

int main(int argc, char** argv) {
  using namespace orvo::locksim;
  Options options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "orvo-locksim: %s\n", e.what());
    return 2;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  try {
    return Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvo-locksim: %s\n", e.what());
    return 1;
  }
}
