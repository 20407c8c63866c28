#pragma once
// The lock's serial command protocol as the lock sees it: command codes,
// status bytes, the frame it receives and the reply it sends.
//
// A command frame is 8 bytes: marker, machine id, code, three parameter
// bytes, the XOR of bytes 1 to 5, marker. The marker is 0xF6, except for the
// three fingerprint-enrolment frames, which use 0xF5. The clock and period
// settings append a data block: 0xF6, the data, the XOR of the data, 0xF6.
// A reply has the same 8-byte header (code + 0x40, status in byte 5),
// followed by a data block when the command returns data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvo::locksim {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kMarker = 0xF6;
constexpr std::uint8_t kEnrolMarker = 0xF5;
constexpr std::uint8_t kReplyCodeOffset = 0x40;
constexpr std::size_t kHeaderSize = 8;

namespace code {
constexpr std::uint8_t kWakeUp = 0x80;   // also the end frame (parameter byte 5 = 1)
constexpr std::uint8_t kReadReg = 0x81;  // byte 5: 0 password, 1 fingerprint
constexpr std::uint8_t kDeleteReg = 0x82;
constexpr std::uint8_t kReadRecord = 0x83;
constexpr std::uint8_t kDeleteRecord = 0x84;
constexpr std::uint8_t kReadDateTime = 0x87;
constexpr std::uint8_t kReadUserInfo = 0x88;
constexpr std::uint8_t kRegFinger1 = 0x89;
constexpr std::uint8_t kRegFinger2 = 0x8A;
constexpr std::uint8_t kRegFinger3 = 0x8B;
constexpr std::uint8_t kClearReg = 0x8C;
constexpr std::uint8_t kSetDateTime = 0x93;
constexpr std::uint8_t kSetPeriod = 0x95;
constexpr std::uint8_t kReadPeriod = 0xA5;
}  // namespace code

namespace status {
constexpr std::uint8_t kOk = 0;
constexpr std::uint8_t kFailure = 1;  // out of sequence, or a value the lock cannot take
constexpr std::uint8_t kFingerStoreFull = 4;
constexpr std::uint8_t kNoUser = 5;
constexpr std::uint8_t kFingerOccupied = 6;
constexpr std::uint8_t kInvalidPeriod = 9;
constexpr std::uint8_t kIdNotInUse = 10;
constexpr std::uint8_t kNoRecord = 11;
}  // namespace status

// XOR of `count` bytes, starting from 0.
std::uint8_t FrameCheck(const std::uint8_t* bytes, std::size_t count);

// The marker a command's frame must carry.
std::uint8_t MarkerFor(std::uint8_t commandCode);

// The number of data bytes in the block that follows a command's frame, or
// nothing for the commands without a block.
std::optional<std::size_t> DataBlockSize(std::uint8_t commandCode);

// A frame that passed every check.
struct Frame {
  std::uint8_t machineId = 0;
  std::uint8_t code = 0;
  std::array<std::uint8_t, 3> params{};
  Bytes data;  // the data block's data bytes (markers and check excluded)

  // Bytes 3 and 4 as a 16-bit number, high byte first.
  std::uint16_t Param16() const { return static_cast<std::uint16_t>(params[0] << 8 | params[1]); }
  // Bytes 3 to 5 as one number, high byte first.
  std::uint32_t Param24() const {
    return static_cast<std::uint32_t>(params[0]) << 16 | static_cast<std::uint32_t>(params[1]) << 8 |
           params[2];
  }
};

// What the lock answers, before it is put into bytes.
struct Reply {
  std::uint8_t code = 0;    // the command code; the reply carries code + 0x40
  std::uint16_t value = 0;  // reply bytes 3 and 4
  std::uint8_t status = status::kOk;
  std::optional<Bytes> data;  // the data block's data bytes
};

// The reply's bytes: header, then the data block when there is one.
Bytes EncodeReply(std::uint8_t machineId, const Reply& reply);

// Appends a 16-bit number, high byte first.
void PutU16(Bytes& out, std::uint16_t v);

}  // namespace orvo::locksim
