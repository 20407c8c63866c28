/*
 * Byte-level helpers for the protocol: the XOR check, the marker each command uses, the size of
 * its data block, big-endian 16-bit output, and reply encoding. EncodeReply writes the 8-byte
 * header, then a data block only when the reply carries data.
 */
#include "tools/locksim/Protocol.h"

namespace orvo::locksim {

// For a count of zero the check is 0.
std::uint8_t FrameCheck(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < count; ++i) x ^= bytes[i];
  return x;
}

std::uint8_t MarkerFor(std::uint8_t commandCode) {
  switch (commandCode) {
    case code::kRegFinger1:
    case code::kRegFinger2:
    case code::kRegFinger3: return kEnrolMarker;
    default: return kMarker;
  }
}

std::optional<std::size_t> DataBlockSize(std::uint8_t commandCode) {
  switch (commandCode) {
    // 7 is the weekday byte plus the six lock time bytes; 20 is a 2-byte user id plus an 18-byte
    // period set.
    case code::kSetDateTime: return 7;  // weekday + lock time
    case code::kSetPeriod: return 20;   // user id + period set
    default: return std::nullopt;
  }
}

void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

Bytes EncodeReply(std::uint8_t machineId, const Reply& reply) {
  Bytes out;
  // A data block adds its data plus two markers and one check byte, hence the 3.
  out.reserve(kHeaderSize + (reply.data ? reply.data->size() + 3 : 0));
  out.push_back(kMarker);
  out.push_back(machineId);
  // Adding 0x40 to 0x80 gives 0xC0, and to 0xA5 gives 0xE5.
  out.push_back(static_cast<std::uint8_t>(reply.code + kReplyCodeOffset));
  PutU16(out, reply.value);
  out.push_back(reply.status);
  // The check covers bytes 1 to 5: machine id, reply code, both value bytes and status.
  out.push_back(FrameCheck(out.data() + 1, 5));
  out.push_back(kMarker);
  // Data that is present but empty still gets a block: two markers around a check byte of 0.
  if (reply.data) {
    out.push_back(kMarker);
    out.insert(out.end(), reply.data->begin(), reply.data->end());
    out.push_back(FrameCheck(reply.data->data(), reply.data->size()));
    out.push_back(kMarker);
  }
  return out;
}

}  // namespace orvo::locksim
