#pragma once
// Reading a reply as soon as it is complete, the command's wait being only
// the limit. The serial library's read returns when the wanted bytes are in
// or the line has been quiet for its idle gap; a lock that pauses longer
// than that within a reply is read on until the reply is whole or the wait
// is over.

#include <chrono>
#include <cstdint>
#include <span>

#include "devlink/Device.h"

namespace orvo::devlink {

// Whether `got`, read up to a quiet line, is the whole reply to a command
// with this code whose reply is `wanted` bytes long. A lock may answer a
// refusal, or another command, with the 8-byte header alone: once such a
// header is in and the line went quiet, nothing more is coming. The
// wake-up's reply is not looked at, so only its full length completes it.
bool ReplyComplete(std::uint8_t code, std::span<const std::uint8_t> got, std::size_t wanted);

struct PacedRead {
  std::int32_t result = 0;              // as one read of the whole reply would have returned
  std::span<const std::uint8_t> bytes;  // the start of `reply` that was filled
  bool complete = false;
};

// Reads into the cleared `reply` until it is complete or `deadline` has
// passed; at least one read is made.
PacedRead ReadUntilComplete(Device& device, std::uint8_t code, std::span<std::uint8_t> reply,
                            std::chrono::steady_clock::time_point deadline);

}  // namespace orvo::devlink
