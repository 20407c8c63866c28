#include "tools/locksim/Simulator.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "tools/locksim/Faults.h"
#include "tools/locksim/LinePace.h"

namespace orvo::locksim {
namespace {

// A frame that stops arriving half-way is forgotten after this much quiet,
// as a lock's receiver times out between bytes.
constexpr int kFrameGapMs = 300;

// A reply that cannot be written this long (nobody reads the line) is lost,
// as it would be on a real line.
constexpr auto kWriteDeadline = std::chrono::seconds(2);

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGHUP}) sigaddset(&set, s);
  return set;
}

}  // namespace

Signals::Signals() {
  const sigset_t set = HandledSignals();
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) throw std::runtime_error("cannot block signals");
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(std::string("cannot take signals: ") + std::strerror(errno));
  signal(SIGPIPE, SIG_IGN);
}

Signals::~Signals() {
  close(fd_);
  const sigset_t set = HandledSignals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void Signals::Drain() {
  signalfd_siginfo info;
  while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    switch (info.ssi_signo) {
      case SIGTERM:
      case SIGINT: stop_ = true; break;
      case SIGUSR1: on_ = false; break;
      case SIGUSR2: on_ = true; break;
      case SIGHUP: newRecords_ = true; break;
      default: break;
    }
  }
}

Simulator::Simulator(const Options& options, Lock& lock, const StateFile* state, const PseudoTerminal& pty,
                     Signals& signals)
    : options_(options), lock_(lock), state_(state), pty_(pty), signals_(signals) {}

void Simulator::Run() {
  while (!signals_.StopRequested()) {
    pollfd fds[2] = {{pty_.MasterFd(), POLLIN, 0}, {signals_.Fd(), POLLIN, 0}};
    const int r = poll(fds, 2, reader_.HasPartial() ? kFrameGapMs : -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
    }
    if (r == 0) {
      if (options_.verbose) std::fprintf(stderr, "locksim: dropped an unfinished frame\n");
      reader_.DropPartial();
      continue;
    }
    TakeSignals();
    if (fds[0].revents & POLLIN) {
      ReadLine();
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      // Nobody holds the line; wait instead of spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

void Simulator::ReadLine() {
  std::uint8_t buf[4096];
  const ssize_t n = read(pty_.MasterFd(), buf, sizeof buf);
  if (n <= 0) return;
  if (options_.verbose)
    std::fprintf(stderr, "locksim: in  %s\n", Hex(buf, static_cast<std::size_t>(n)).c_str());
  reader_.Feed(buf, static_cast<std::size_t>(n));
  while (auto frame = reader_.Next()) OnFrame(*frame);
}

void Simulator::TakeSignals() {
  signals_.Drain();
  if (signals_.TakeNewRecordsAsked()) AddNewRecords();
}

// Between frames, so a block read never sees half of them; saved before the
// file goes, so whoever waits for it to go finds them on disk.
void Simulator::AddNewRecords() {
  if (!state_) {
    std::fprintf(stderr, "orvo-locksim: SIGHUP takes new events from the --state FILE.new; no --state given\n");
    return;
  }
  try {
    const std::vector<Record> records = state_->LoadNewRecords();
    lock_.AddRecords(records);
    Save();
    if (options_.verbose) std::fprintf(stderr, "locksim: %zu new records\n", records.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvo-locksim: %s\n", e.what());
  }
  // Gone also when it could not be read: the sender waits for it to go.
  state_->RemoveNewRecords();
}

bool Simulator::Answering() {
  TakeSignals();  // a switch sent before this frame must already count
  if (!signals_.SwitchedOn() || options_.Has(Fault::kSilent)) return false;
  return !options_.silentAfter || answered_ < *options_.silentAfter;
}

void Simulator::OnFrame(const Frame& frame) {
  if (frame.machineId != options_.machineId) return;  // another lock's frame
  const bool clockSilent = options_.Has(Fault::kSilentClock) && frame.code == code::kReadDateTime;
  if (!Answering() || clockSilent) {
    if (options_.verbose) std::fprintf(stderr, "locksim: silent to code %02X\n", frame.code);
    return;
  }
  auto reply = lock_.Handle(frame);
  if (!reply) {
    if (options_.verbose) std::fprintf(stderr, "locksim: unknown code %02X ignored\n", frame.code);
    return;
  }
  Save();
  ++answered_;
  // The lock goes off after this reply, as if SIGUSR1 came now.
  if (options_.offAfter && answered_ == *options_.offAfter) signals_.SwitchOff();
  const Bytes bytes = FaultyReply(options_.faults, options_.machineId, *reply);
  TakeFrameTime(frame);
  if (options_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.delayMs));
  Send(bytes);
}

// Saved before the reply goes out, so whoever has the reply finds the change
// on disk. A failed save is reported and tried again at the next change.
void Simulator::Save() {
  const Lock::Changes c = lock_.TakeChanges();
  unsaved_.records |= c.records;
  unsaved_.settings |= c.settings;
  if (!state_ || (!unsaved_.records && !unsaved_.settings)) return;
  try {
    state_->Save(lock_.State(), unsaved_.records, unsaved_.settings);
    unsaved_ = {};
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvo-locksim: %s\n", e.what());
  }
}

void Simulator::TakeFrameTime(const Frame& frame) {
  if (!options_.baudPace) return;
  const auto baud = LineBaud(pty_.SlaveFd());
  if (!baud) return;
  const std::size_t dataBlock = frame.data.empty() ? 0 : frame.data.size() + 3;
  std::this_thread::sleep_for(LineTime(kHeaderSize + dataBlock, *baud));
}

void Simulator::Send(const Bytes& bytes) {
  if (options_.verbose) std::fprintf(stderr, "locksim: out %s\n", Hex(bytes.data(), bytes.size()).c_str());
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + kWriteDeadline;
  // A line without a speed (or without --baud-pace) takes the reply at once.
  const unsigned baud = options_.baudPace ? LineBaud(pty_.SlaveFd()).value_or(0) : 0;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t to = bytes.size();
    if (baud > 0) {
      // The bytes whose time has come, at least the next one; then wait for
      // the one after.
      const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - start);
      const std::size_t due = BytesInTime(elapsed, baud) + 1;
      to = std::min(bytes.size(), std::max(due, done + 1));
    }
    if (!WriteSome(bytes, done, to, deadline)) break;
    if (baud > 0 && done < bytes.size()) std::this_thread::sleep_until(start + LineTime(done, baud));
  }
  if (done < bytes.size() && options_.verbose)
    std::fprintf(stderr, "locksim: nobody reads the line; %zu reply bytes lost\n", bytes.size() - done);
}

bool Simulator::WriteSome(const Bytes& bytes, std::size_t& done, std::size_t to,
                          std::chrono::steady_clock::time_point deadline) {
  while (done < to) {
    const ssize_t n = write(pty_.MasterFd(), bytes.data() + done, to - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd p{pty_.MasterFd(), POLLOUT, 0};
    poll(&p, 1, 50);
  }
  return true;
}

}  // namespace orvo::locksim
