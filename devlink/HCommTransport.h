#pragma once
// The transport of the library: libHComm.so and a real sleep.

#include "devlink/Transport.h"

namespace orvo::devlink {

class HCommTransport final : public Transport {
 public:
  std::int32_t Open(std::uint8_t port, std::int32_t baudRate) override;
  std::int32_t Send(std::span<const std::uint8_t> bytes, std::int32_t timeMs) override;
  std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t& count) override;
  std::int32_t Close() override;
  void Sleep(std::chrono::milliseconds duration) override;
  std::int32_t OpenError() override;
};

}  // namespace orvo::devlink
