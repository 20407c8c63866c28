#pragma once
// The simulator's run loop: reads the line, hands each valid frame for this
// machine to the lock, saves what changed, and writes the reply, with the
// faults, delay and power switch asked for.

#include <chrono>
#include <cstdint>
#include <utility>

#include "tools/locksim/FrameReader.h"
#include "tools/locksim/Lock.h"
#include "tools/locksim/Options.h"
#include "tools/locksim/PseudoTerminal.h"
#include "tools/locksim/StateFile.h"

namespace orvo::locksim {

// The signals the simulator acts on, taken through a descriptor so the run
// loop sees them between frames: SIGTERM and SIGINT end the run, SIGUSR1
// switches the lock off, SIGUSR2 on, SIGHUP asks it to take the new events
// of the state's FILE.new. Construct before anyone can send them.
class Signals {
 public:
  Signals();
  ~Signals();
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  int Fd() const { return fd_; }

  // Takes every signal that has arrived.
  void Drain();

  bool StopRequested() const { return stop_; }
  bool SwitchedOn() const { return on_; }
  // As SIGUSR1 does.
  void SwitchOff() { on_ = false; }
  // Whether SIGHUP came since the last call.
  bool TakeNewRecordsAsked() { return std::exchange(newRecords_, false); }

 private:
  int fd_ = -1;
  bool stop_ = false;
  bool on_ = true;
  bool newRecords_ = false;
};

class Simulator {
 public:
  // `state` may be null: nothing is saved.
  Simulator(const Options& options, Lock& lock, const StateFile* state, const PseudoTerminal& pty,
            Signals& signals);

  // Runs until SIGTERM or SIGINT.
  void Run();

 private:
  void ReadLine();
  void OnFrame(const Frame& frame);
  bool Answering();
  // Drains the signals and takes new events when asked.
  void TakeSignals();
  void AddNewRecords();
  void Save();
  void Send(const Bytes& bytes);
  // Writes bytes [from, to) of the reply, waiting while the line is full;
  // false once the write deadline has passed or the line failed.
  bool WriteSome(const Bytes& bytes, std::size_t& done, std::size_t to,
                 std::chrono::steady_clock::time_point deadline);
  // As long as the frame took on a paced line: it arrived here at once.
  void TakeFrameTime(const Frame& frame);

  const Options& options_;
  Lock& lock_;
  const StateFile* state_;
  const PseudoTerminal& pty_;
  Signals& signals_;
  FrameReader reader_;
  std::uint64_t answered_ = 0;
  Lock::Changes unsaved_;
};

}  // namespace orvo::locksim
