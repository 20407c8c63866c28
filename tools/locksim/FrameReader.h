#pragma once
// Finds command frames in the bytes that arrive on the line, checking each
// one as a lock on a shared line does: markers, the check byte, the data
// block's markers and check byte. A candidate that fails any check is
// dropped one byte at a time, so the reader resynchronises on the next
// marker. Which machine a frame is for is left to the caller.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/locksim/Protocol.h"

namespace orvo::locksim {

class FrameReader {
 public:
  void Feed(const std::uint8_t* bytes, std::size_t count);

  // The next complete, valid frame, or nothing until more bytes arrive.
  std::optional<Frame> Next();

  // True while bytes wait that could still become a frame.
  bool HasPartial() const { return !buffer_.empty(); }

  // Forgets a frame that stopped arriving half-way.
  void DropPartial() { buffer_.clear(); }

 private:
  enum class Check { kValid, kInvalid, kIncomplete };
  Check CheckAtStart(std::size_t& frameSize) const;

  Bytes buffer_;
};

}  // namespace orvo::locksim
