#pragma once
// The test's end of the serial line to orvo-locksim: opens the simulator's
// pseudo-terminal in raw mode and exchanges hand-built frames with it.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::test {

using Bytes = std::vector<std::uint8_t>;

// An 8-byte command frame: marker, machine id, code, three parameter bytes,
// XOR of bytes 1-5, marker.
Bytes CommandFrame(std::uint8_t code, std::uint8_t p3 = 0, std::uint8_t p4 = 0, std::uint8_t p5 = 0,
                   std::uint8_t machineId = 1, std::uint8_t marker = 0xF6);

// A frame with a data block (clock and period settings): the header carries
// the data length, then 0xF6, the data, the XOR of the data, 0xF6.
Bytes DataFrame(std::uint8_t code, const Bytes& data, std::uint8_t machineId = 1);

// The reply machine 1 should send: F6, 01, code+0x40, b3, b4, status, XOR of
// bytes 1-5, F6; followed by the data block (F6, data, XOR of the data, F6)
// when the command returns data.
Bytes ExpectedReply(std::uint8_t code, std::uint8_t b3, std::uint8_t b4, std::uint8_t status);
Bytes ExpectedReply(std::uint8_t code, std::uint8_t b3, std::uint8_t b4, std::uint8_t status,
                    const Bytes& data);

std::string Hex(const Bytes& bytes);

Bytes operator+(Bytes a, const Bytes& b);

class LockLine {
 public:
  explicit LockLine(const std::string& ptyPath);
  ~LockLine();
  LockLine(const LockLine&) = delete;
  LockLine& operator=(const LockLine&) = delete;

  // Sets the line's baud rate, as a program opening its serial port does.
  void SetSpeed(unsigned termiosSpeed);

  void Send(const Bytes& bytes);

  // Reads until `count` bytes have arrived or `timeout` has passed.
  Bytes Read(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

  // Sends and reads the reply of a command expected to answer with `count` bytes.
  Bytes Exchange(const Bytes& frame, std::size_t count);

  // Everything that arrives within `quiet` (for frames that must go unanswered).
  Bytes Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));

 private:
  int fd_ = -1;
};

}  // namespace orvo::test
