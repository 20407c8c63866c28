/*
 * Collects line bytes in buffer_ through Feed and takes frames out with Next. CheckAtStart judges
 * only the bytes at the front of the buffer. Next drops one byte on kInvalid, waits on
 * kIncomplete, and on kValid copies the header fields and data out, then erases exactly that
 * frame. Since CheckAtStart reads b[0] unconditionally, Next calls it only on a non-empty buffer.
 */
#include "tools/locksim/FrameReader.h"

namespace orvo::locksim {

void FrameReader::Feed(const std::uint8_t* bytes, std::size_t count) {
  buffer_.insert(buffer_.end(), bytes, bytes + count);
}

FrameReader::Check FrameReader::CheckAtStart(std::size_t& frameSize) const {
  const Bytes& b = buffer_;
  // The start byte is judged before the length, so a stray byte is dropped at once without waiting
  // for a full header.
  if (b[0] != kMarker && b[0] != kEnrolMarker) return Check::kInvalid;
  if (b.size() < kHeaderSize) return Check::kIncomplete;
  const std::uint8_t code = b[2];
  // The marker must be the one the code uses, byte 7 must repeat it, and check byte 6 covers bytes
  // 1 to 5.
  if (b[0] != MarkerFor(code) || b[7] != b[0]) return Check::kInvalid;
  if (FrameCheck(&b[1], 5) != b[6]) return Check::kInvalid;

  const auto dataSize = DataBlockSize(code);
  if (!dataSize) {
    frameSize = kHeaderSize;
    return Check::kValid;
  }
  // The frame announces its data length; it must be the command's own.
  if ((static_cast<std::size_t>(b[3]) << 8 | b[4]) != *dataSize || b[5] != 0) return Check::kInvalid;
  // The 3 extra bytes are the data block's start marker, its check byte and its end marker.
  frameSize = kHeaderSize + *dataSize + 3;
  if (b.size() < frameSize) {
    // Judge the data block's start marker only once it has arrived.
    if (b.size() > kHeaderSize && b[kHeaderSize] != kMarker) return Check::kInvalid;
    return Check::kIncomplete;
  }
  if (b[8] != kMarker || b[frameSize - 1] != kMarker) return Check::kInvalid;
  if (FrameCheck(&b[9], *dataSize) != b[frameSize - 2]) return Check::kInvalid;
  return Check::kValid;
}

std::optional<Frame> FrameReader::Next() {
  while (!buffer_.empty()) {
    std::size_t size = 0;
    switch (CheckAtStart(size)) {
      case Check::kIncomplete: return std::nullopt;
      case Check::kInvalid: buffer_.erase(buffer_.begin()); continue;
      case Check::kValid: {
        Frame f;
        f.machineId = buffer_[1];
        f.code = buffer_[2];
        f.params = {buffer_[3], buffer_[4], buffer_[5]};
        if (size > kHeaderSize)
          f.data.assign(buffer_.begin() + 9, buffer_.begin() + static_cast<long>(size) - 2);
        // Bytes after the frame stay in the buffer for the next call.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(size));
        return f;
      }
    }
  }
  return std::nullopt;
}

}  // namespace orvo::locksim
