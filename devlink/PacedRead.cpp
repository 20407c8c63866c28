#include "devlink/PacedRead.h"

#include <algorithm>

#include "devlink/Frame.h"

namespace orvo::devlink {
namespace {

constexpr std::size_t kHeaderSize = kFrameSize;
constexpr std::uint8_t kWakeUpCode = 0x80;
constexpr std::uint8_t kSuccess = 0;

bool HeaderEndsReply(std::uint8_t code, std::span<const std::uint8_t> header) {
  if (code == kWakeUpCode) return false;
  return !EchoesCommand(header, code) || header[kStatusByte] != kSuccess;
}

}  // namespace

bool ReplyComplete(std::uint8_t code, std::span<const std::uint8_t> got, std::size_t wanted) {
  if (got.size() >= wanted) return true;
  return got.size() >= kHeaderSize && HeaderEndsReply(code, got.first(kHeaderSize));
}

PacedRead ReadUntilComplete(Device& device, std::uint8_t code, std::span<std::uint8_t> reply,
                            std::chrono::steady_clock::time_point deadline) {
  PacedRead read;
  std::size_t filled = 0;
  for (;;) {
    std::int32_t count = 0;
    const std::int32_t result = device.transport.Read(reply.subspan(filled), count);
    const auto got = static_cast<std::size_t>(std::clamp<std::int32_t>(
        count, 0, static_cast<std::int32_t>(reply.size() - filled)));
    filled += got;
    // The serial library returns the count it placed; any other result
    // (no port open) is passed on as it came.
    read.result = result == count ? static_cast<std::int32_t>(filled) : result;
    read.bytes = reply.first(filled);
    // A read that returns short of what it wanted found the line quiet.
    read.complete = ReplyComplete(code, read.bytes, reply.size());
    if (read.complete || device.transport.Now() >= deadline) return read;
  }
}

}  // namespace orvo::devlink
