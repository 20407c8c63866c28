#include "devlink/CommandExchange.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace orvo::devlink {
namespace {

constexpr std::size_t kCodeByte = 2;
constexpr std::size_t kStatusByte = 5;
constexpr std::uint8_t kReplyCodeOffset = 0x40;
constexpr std::size_t kHeaderSize = 8;

Received SendSleepRead(Device& device, const Command& command, std::span<std::uint8_t> reply) {
  device.transport.Send(command.frame, command.sendTimeMs);
  device.trace.Sent(command.frame);
  device.transport.Sleep(std::chrono::milliseconds(device.waits[command.wait]));
  std::ranges::fill(reply, std::uint8_t{0});
  std::int32_t count = 0;
  Received received;
  received.result = device.transport.Read(reply, count);
  const auto filled = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(reply.size()));
  received.bytes = reply.first(static_cast<std::size_t>(filled));
  device.trace.Received(command.frame, received.bytes);
  return received;
}

}  // namespace

Received Transfer(Device& device, const Command& command, std::span<std::uint8_t> reply) {
  Received received = SendSleepRead(device, command, reply);
  if (command.retryWhenSilent && received.bytes.empty())
    received = SendSleepRead(device, command, reply);
  return received;
}

Answer CheckReply(std::span<const std::uint8_t> received, std::uint8_t code) {
  Answer answer;
  answer.bytes = received;
  answer.echoed = received.size() > kStatusByte &&
                  received[kCodeByte] == static_cast<std::uint8_t>(code + kReplyCodeOffset);
  answer.status = answer.echoed ? received[kStatusByte] : kStatusTimeout;
  return answer;
}

Answer Exchange(Device& device, const Command& command, std::span<std::uint8_t> reply) {
  return CheckReply(Transfer(device, command, reply).bytes, command.frame[kCodeByte]);
}

std::uint8_t ExchangeForStatus(Device& device, const Command& command) {
  std::array<std::uint8_t, kHeaderSize> reply{};
  return Exchange(device, command, reply).status;
}

}  // namespace orvo::devlink
