/*
 * Forwards the Transport calls to the HComm serial library's C functions and sleeps the calling
 * thread for Sleep. Read passes the buffer's size in as the count and clamps the count that comes
 * back. Open, send, close and open-error results pass through unchanged.
 */
#include "devlink/HCommTransport.h"

#include <algorithm>
#include <thread>

#include "hcomm/HComm.h"

namespace orvo::devlink {

std::int32_t HCommTransport::Open(std::uint8_t port, std::int32_t baudRate) {
  return HOpenComm(port, baudRate);
}

std::int32_t HCommTransport::Send(std::span<const std::uint8_t> bytes, std::int32_t timeMs) {
  return HSendData(bytes.data(), static_cast<std::int32_t>(bytes.size()), timeMs);
}

std::int32_t HCommTransport::Read(std::span<std::uint8_t> buffer, std::int32_t& count) {
  // The count goes in as the buffer's capacity and comes back as the number of bytes read.
  count = static_cast<std::int32_t>(buffer.size());
  const std::int32_t result = HReadData(buffer.data(), &count);
  // The buffer's size bounds everything read from it later.
  count = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(buffer.size()));
  return result;
}

std::int32_t HCommTransport::Close() { return HCloseComm(); }

std::int32_t HCommTransport::OpenError() { return HOpenError(); }

void HCommTransport::Sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace orvo::devlink
