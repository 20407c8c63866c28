#pragma once
// The lock's frames. A command frame is 8 bytes: start marker, machine id,
// command code, three parameter bytes, check byte (XOR of bytes 1 to 5), end
// marker. The two commands that carry more than three parameter bytes append
// a data block in the same send: marker, the data, the XOR of the data
// alone, marker; their frame holds the data length in bytes 3 and 4.
// Replies have the same shape; byte 2 echoes the command code plus 0x40 and
// byte 5 is the lock's status.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvo::devlink {

inline constexpr std::uint8_t kMarker = 0xF6;
// The three fingerprint enrolment frames use this marker instead.
inline constexpr std::uint8_t kFingerMarker = 0xF5;

inline constexpr std::size_t kFrameSize = 8;
using CommandFrame = std::array<std::uint8_t, kFrameSize>;

// A frame's command code, and in a reply's header (a frame as well) the
// command's code plus 0x40 and, at byte 5, the lock's status.
inline constexpr std::size_t kCodeByte = 2;
inline constexpr std::size_t kStatusByte = 5;
inline constexpr std::uint8_t kReplyCodeOffset = 0x40;

// Whether a reply's header answers the command code (and holds a status).
inline bool EchoesCommand(std::span<const std::uint8_t> header, std::uint8_t code) {
  return header.size() > kStatusByte && header[kCodeByte] == static_cast<std::uint8_t>(code + kReplyCodeOffset);
}

// XOR of the bytes, starting from 0.
std::uint8_t FrameCheck(std::span<const std::uint8_t> bytes);

CommandFrame BuildFrame(std::uint8_t machineId, std::uint8_t code,
                        std::array<std::uint8_t, 3> parameters, std::uint8_t marker = kMarker);

// A frame followed by its data block.
template <std::size_t N>
std::array<std::uint8_t, kFrameSize + N + 3> BuildFrameWithData(
    std::uint8_t machineId, std::uint8_t code, const std::array<std::uint8_t, N>& data) {
  static_assert(N <= 0xFFFF);
  std::array<std::uint8_t, kFrameSize + N + 3> bytes{};
  const CommandFrame head = BuildFrame(
      machineId, code, {static_cast<std::uint8_t>(N >> 8), static_cast<std::uint8_t>(N & 0xFF), 0});
  auto out = bytes.begin();
  for (std::uint8_t b : head) *out++ = b;
  *out++ = kMarker;
  for (std::uint8_t b : data) *out++ = b;
  *out++ = FrameCheck(data);
  *out = kMarker;
  return bytes;
}

// A 16-bit number as it travels: high byte first.
inline std::array<std::uint8_t, 2> Bytes16(std::uint16_t n) {
  return {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xFF)};
}
inline std::uint16_t Read16(std::span<const std::uint8_t, 2> bytes) {
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

// True when every byte is 0: an empty slot of a list reply.
bool IsEmptySlot(std::span<const std::uint8_t> bytes);

}  // namespace orvo::devlink
