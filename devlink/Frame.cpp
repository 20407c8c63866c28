/*
 * Builds 8-byte command frames whose check byte is the XOR of bytes 1 to 5, and tests whether a
 * slot of a list reply is all zeros.
 */
#include "devlink/Frame.h"

#include <algorithm>

namespace orvo::devlink {

std::uint8_t FrameCheck(std::span<const std::uint8_t> bytes) {
  std::uint8_t check = 0;
  for (std::uint8_t b : bytes) check ^= b;
  return check;
}

CommandFrame BuildFrame(std::uint8_t machineId, std::uint8_t code,
                        std::array<std::uint8_t, 3> parameters, std::uint8_t marker) {
  CommandFrame frame{marker, machineId, code, parameters[0], parameters[1], parameters[2], 0, marker};
  // The check covers machine id, code and the three parameters, not the markers: id 1, code 0x80
  // and parameters 0, 0, 1 give 1 ^ 0x80 ^ 1 = 0x80.
  frame[6] = FrameCheck(std::span(frame).subspan(1, 5));
  return frame;
}

// An empty span counts as an empty slot, since all_of over no bytes is true.
bool IsEmptySlot(std::span<const std::uint8_t> bytes) {
  return std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; });
}

}  // namespace orvo::devlink
