/*
 * Runs the send-and-read path that every command shares. On a paced device Transfer keeps the gap
 * after the last complete reply, sends, then reads until the reply is complete or the wait's
 * deadline passes. If the reply is incomplete, the device switches to full waits and the same
 * frame goes out again the fixed way: sleep the whole wait, then read once, with one more try when
 * a retrying command got nothing. CheckReply then takes the status from byte 5 only when byte 2
 * echoes the code.
 */
#include "devlink/CommandExchange.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "devlink/Frame.h"
#include "devlink/PacedRead.h"

namespace orvo::devlink {
namespace {

constexpr std::size_t kHeaderSize = kFrameSize;

Received SendSleepRead(Device& device, const Command& command, std::span<std::uint8_t> reply) {
  device.transport.Send(command.frame, command.sendTimeMs);
  device.trace.Sent(command.frame);
  device.transport.Sleep(std::chrono::milliseconds(device.waits[command.wait]));
  std::ranges::fill(reply, std::uint8_t{0});
  std::int32_t count = 0;
  Received received;
  received.result = device.transport.Read(reply, count);
  // A negative or oversized count from the transport is clamped to the buffer, so bytes never runs
  // past it; a count of -1 gives an empty span.
  const auto filled = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(reply.size()));
  received.bytes = reply.first(static_cast<std::size_t>(filled));
  device.trace.Received(command.frame, received.bytes);
  return received;
}

// A lock may need a moment after its reply before it listens again.
void KeepGap(Device& device) {
  // No gap is owed before the first complete paced reply or after a fallback, since both leave
  // lastReply empty.
  if (!device.lastReply) return;
  const auto since = device.transport.Now() - *device.lastReply;
  const auto gap = device.waits.Gap();
  // With a 50 ms gap and 20 ms since the reply, this sleeps 30 ms; ceil rounds a sub-millisecond
  // remainder up so the sleep is never short.
  if (since < gap)
    device.transport.Sleep(std::chrono::ceil<std::chrono::milliseconds>(gap - since));
}

// Send, then read until the reply is complete, the wait being the limit.
PacedRead SendPaced(Device& device, const Command& command, std::span<std::uint8_t> reply) {
  KeepGap(device);
  device.transport.Send(command.frame, command.sendTimeMs);
  device.trace.Sent(command.frame);
  // The deadline is taken after the send, so the wait counts from when the frame left.
  const auto deadline = device.transport.Now() + std::chrono::milliseconds(device.waits[command.wait]);
  std::ranges::fill(reply, std::uint8_t{0});
  const PacedRead read = ReadUntilComplete(device, command.frame[kCodeByte], reply, deadline);
  device.trace.Received(command.frame, read.bytes);
  // Only a complete reply starts the gap timer.
  if (read.complete) device.lastReply = device.transport.Now();
  return read;
}

}  // namespace

Received Transfer(Device& device, const Command& command, std::span<std::uint8_t> reply) {
  if (device.Paced()) {
    const PacedRead read = SendPaced(device, command, reply);
    if (read.complete) return {.result = read.result, .bytes = read.bytes};
    // The lock is slower than its wait, or silent: from here on it gets
    // the whole wait, as a fixed link gives it.
    device.fullWaits = true;
    // The fixed path never consults lastReply, and pacing only resumes through ResetPacing.
    device.lastReply.reset();
    device.trace.FellBack(command.frame, device.waits[command.wait]);
  }
  // After a fallback this sends the same frame a second time, so the lock receives the command
  // twice.
  Received received = SendSleepRead(device, command, reply);
  // The retry happens only when zero bytes arrived; a partial reply is kept as it is.
  if (command.retryWhenSilent && received.bytes.empty())
    received = SendSleepRead(device, command, reply);
  return received;
}

Answer CheckReply(std::span<const std::uint8_t> received, std::uint8_t code) {
  Answer answer;
  answer.bytes = received;
  answer.echoed = EchoesCommand(received, code);
  // Fewer than six bytes, or a byte 2 that is not code + 0x40, reads as a timeout even when a
  // status byte is present.
  answer.status = answer.echoed ? received[kStatusByte] : kStatusTimeout;
  return answer;
}

Answer Exchange(Device& device, const Command& command, std::span<std::uint8_t> reply) {
  return CheckReply(Transfer(device, command, reply).bytes, command.frame[kCodeByte]);
}

std::uint8_t ExchangeForStatus(Device& device, const Command& command) {
  // Only the 8-byte header is read; anything the lock sends beyond it is not taken into this
  // buffer.
  std::array<std::uint8_t, kHeaderSize> reply{};
  return Exchange(device, command, reply).status;
}

}  // namespace orvo::devlink
