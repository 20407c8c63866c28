/*
 * Builds the frames the tests send and expect, and carries them over the simulator's
 * pseudo-terminal. Command frames, data frames and expected replies all use the same XOR check
 * byte over header bytes 1 to 5. A data block adds 0xF6, the data, its XOR and 0xF6. LockLine
 * opens the line raw and flushed. Read waits against one deadline, Exchange is Send followed by
 * Read, and Drain repeats Read until a quiet period passes with nothing.
 */
#include "tests/locksim/LockLine.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace orvo::test {
namespace {

std::uint8_t Xor(const std::uint8_t* b, std::size_t n) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < n; ++i) x ^= b[i];
  return x;
}

}  // namespace

Bytes CommandFrame(std::uint8_t code, std::uint8_t p3, std::uint8_t p4, std::uint8_t p5,
                   std::uint8_t machineId, std::uint8_t marker) {
  // The check byte leaves out the marker. For the wake-up frame, 01^80^00^00^00 gives 0x81.
  Bytes f{marker, machineId, code, p3, p4, p5};
  f.push_back(Xor(&f[1], 5));
  f.push_back(marker);
  return f;
}

Bytes DataFrame(std::uint8_t code, const Bytes& data, std::uint8_t machineId) {
  // The data length goes high byte into p3 and low byte into p4. For the 7-byte clock setting this
  // gives the header F6 01 93 00 07 00 95 F6, and the data XOR 05^09^05^01^0E^1E^00 gives 0x18.
  Bytes f = CommandFrame(code, static_cast<std::uint8_t>(data.size() >> 8),
                         static_cast<std::uint8_t>(data.size() & 0xFF), 0, machineId);
  f.push_back(0xF6);
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(Xor(data.data(), data.size()));
  f.push_back(0xF6);
  return f;
}

Bytes ExpectedReply(std::uint8_t code, std::uint8_t b3, std::uint8_t b4, std::uint8_t status) {
  // The machine id is fixed at 1. `code + 0x40` is truncated to a byte.
  Bytes r{0xF6, 0x01, static_cast<std::uint8_t>(code + 0x40), b3, b4, status};
  r.push_back(Xor(&r[1], 5));
  r.push_back(0xF6);
  return r;
}

Bytes ExpectedReply(std::uint8_t code, std::uint8_t b3, std::uint8_t b4, std::uint8_t status,
                    const Bytes& data) {
  // With empty data, the XOR of no bytes is 0, so the block is F6 00 F6.
  Bytes r = ExpectedReply(code, b3, b4, status);
  r.push_back(0xF6);
  r.insert(r.end(), data.begin(), data.end());
  r.push_back(Xor(data.data(), data.size()));
  r.push_back(0xF6);
  return r;
}

std::string Hex(const Bytes& bytes) {
  std::string out;
  // Four chars hold a space, two digits and the terminator. Only the first byte has no leading
  // space.
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

// `a` is taken by value, so the left operand is copied and the copy is extended.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

LockLine::LockLine(const std::string& ptyPath) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
  fd_ = open(ptyPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open " + ptyPath);
  termios tio{};
  tcgetattr(fd_, &tio);
  // Raw mode turns off echo, line buffering and character translation, so frame bytes pass through
  // unchanged. The flush then drops anything already queued.
  cfmakeraw(&tio);
  tcsetattr(fd_, TCSANOW, &tio);
  tcflush(fd_, TCIOFLUSH);
}

LockLine::~LockLine() { close(fd_); }

void LockLine::SetSpeed(unsigned termiosSpeed) {
  termios tio{};
  tcgetattr(fd_, &tio);
  // Both the input and the output speed are set.
  cfsetispeed(&tio, static_cast<speed_t>(termiosSpeed));
  cfsetospeed(&tio, static_cast<speed_t>(termiosSpeed));
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) throw std::runtime_error("cannot set the line's speed");
}

void LockLine::Send(const Bytes& bytes) {
  // A partial write throws instead of sending the rest.
  if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot write to the line");
}

Bytes LockLine::Read(std::size_t count, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so all polls and reads together take no longer than `timeout`.
  const auto deadline = Clock::now() + timeout;
  Bytes out;
  while (out.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    // A poll timeout or error ends the read early. The caller gets fewer than `count` bytes and
    // has to check the size.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    std::uint8_t buf[1024];
    // Reads are capped at the bytes still wanted, so anything beyond `count` stays on the line for
    // the next Read.
    const ssize_t n = read(fd_, buf, std::min(sizeof buf, count - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

Bytes LockLine::Exchange(const Bytes& frame, std::size_t count) {
  Send(frame);
  return Read(count);
}

Bytes LockLine::Drain(std::chrono::milliseconds quiet) {
  Bytes out;
  for (;;) {
    // Each round asks for 4096 bytes, so it usually waits out the whole `quiet` period. Drain
    // returns only after a round that brings nothing, which means it always takes at least
    // `quiet`.
    Bytes more = Read(4096, quiet);
    if (more.empty()) return out;
    out.insert(out.end(), more.begin(), more.end());
  }
}

}  // namespace orvo::test
