#pragma once
// What the commands need from the serial line: the four calls of the serial
// port library and a sleep. The library runs on HCommTransport; tests put a
// scripted lock in its place.

#include <chrono>
#include <cstdint>
#include <span>

namespace orvo::devlink {

class Transport {
 public:
  virtual ~Transport() = default;

  // Non-zero in the low 8 bits when the port is open.
  virtual std::int32_t Open(std::uint8_t port, std::int32_t baudRate) = 0;
  virtual std::int32_t Send(std::span<const std::uint8_t> bytes, std::int32_t timeMs) = 0;
  // Reads up to buffer.size() bytes to the start of buffer; `count` is set to
  // the number placed there. Returns the serial library's own result.
  virtual std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t& count) = 0;
  virtual std::int32_t Close() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
  // The clock that paced reads measure their waits by.
  virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
  // Why the last Open failed, as an errno value (EBUSY: another program
  // holds the port); 0 when it did not, or when the line cannot tell.
  virtual std::int32_t OpenError() { return 0; }
};

}  // namespace orvo::devlink
