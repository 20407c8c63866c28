/*
 * Gives a test a fresh pseudo-terminal: the constructor opens and unlocks the master and records
 * the slave's path, which the code under test opens by name. WriteMaster and ReadMaster move bytes
 * through the master, and CloseMaster hangs up the line, which the destructor also does.
 */
#include "tests/devlink/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace orvo::test {

PseudoTerminal::PseudoTerminal() {
  // O_CLOEXEC keeps the master out of programs a forked child runs; grantpt and unlockpt must both
  // succeed before any process can open the slave, so a failure in any of the three throws.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  slavePath_ = ptsname(master_);
}

PseudoTerminal::~PseudoTerminal() { CloseMaster(); }

// Resetting to -1 lets CloseMaster be called early by a test and again by the destructor without
// closing the descriptor twice.
void PseudoTerminal::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

// A write may take only part of the buffer, so it loops until every byte is in; a return of 0 or
// an error throws instead of spinning.
void PseudoTerminal::WriteMaster(const std::vector<std::uint8_t>& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write to the pseudo-terminal");
    done += static_cast<std::size_t>(n);
  }
}

// The deadline covers the whole call, and each read is capped at what is still wanted, so no byte
// past n is taken. A timeout, a poll error, a hangup without data or a read of 0 or less all end
// the loop, leaving a short result.
std::vector<std::uint8_t> PseudoTerminal::ReadMaster(std::size_t n,
                                                     std::chrono::milliseconds limit) const {
  std::vector<std::uint8_t> out;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (out.size() < n) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0 || !(p.revents & POLLIN)) break;
    std::uint8_t buf[512];
    const ssize_t got = read(master_, buf, std::min(sizeof buf, n - out.size()));
    if (got <= 0) break;
    out.insert(out.end(), buf, buf + got);
  }
  return out;
}

}  // namespace orvo::test
