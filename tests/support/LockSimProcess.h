#pragma once
// Runs the simulated lock orvo-locksim from the build's program folder as a
// child process, for tests that talk to a lock over a real pseudo-terminal.
//
//   orvo::test::LockSimProcess sim({"--records", "60", "--users", "40"});
//   open sim.PtyPath() as the serial line ...
//   sim.SwitchOff();   // the lock stops answering; the line stays
//   sim.SwitchOn();
//   sim.Stop();        // or let the destructor do it
//
// The constructor throws std::runtime_error (with the simulator's own words
// when it said why) if the simulator does not print its line within a few
// seconds.

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvo::test {

class LockSimProcess {
 public:
  explicit LockSimProcess(std::vector<std::string> args = {});
  ~LockSimProcess();
  LockSimProcess(const LockSimProcess&) = delete;
  LockSimProcess& operator=(const LockSimProcess&) = delete;

  // The slave side of the simulator's pseudo-terminal, e.g. /dev/pts/7.
  const std::string& PtyPath() const;

  // Ends the simulator (SIGTERM, then SIGKILL if it does not go) and reaps
  // it. Safe to call more than once.
  void Stop();

  // The lock stops answering (SIGUSR1) or answers again (SIGUSR2). Both take
  // effect for every frame sent after the call returns.
  void SwitchOff();
  void SwitchOn();

  // The lock makes new events: `recordLog` (the record log's format) is
  // written to stateFile.new and the simulator, started with --state
  // stateFile, signalled (SIGHUP); returns once it has taken them. Throws
  // std::runtime_error when it does not within a few seconds.
  void AddRecords(const std::string& stateFile, const std::string& recordLog);

  bool Running() const;
  pid_t Pid() const { return pid_; }

  // The exit status from waitpid once the process has ended, else -1.
  int WaitStatus() const { return waitStatus_; }

  // Everything the simulator wrote to its error output so far. Whatever it
  // wrote is also passed on to this process's error output by Stop().
  std::string ErrorOutput() const;

 private:
  void Signal(int signo) const;
  bool Reap(bool wait) const;

  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int errorFd_ = -1;
  std::string ptyPath_;
  mutable bool reaped_ = false;
  mutable int waitStatus_ = -1;
};

}  // namespace orvo::test
