#pragma once
// The one way every command talks to the lock: send the whole frame in one
// piece, then, on a paced link, read the reply as soon as it is complete
// with the command's wait as the limit; on a fixed link (or one that fell
// back) sleep the whole wait, clear the reply buffer and read the reply
// once. A paced command whose reply is not complete within its wait is sent
// once more the fixed way, and the link stays fixed until it closes. Sleeps,
// the fallback and the one retry live here and nowhere else, and so does
// the protocol log of every frame and reply (Trace.h).
//
// A reply is untrusted: it counts only as far as it arrived. Its status
// needs byte 5; a data field needs all of its bytes; a list slot that was
// cut short is not a slot.

#include <cstdint>
#include <span>

#include "devlink/Device.h"
#include "devlink/QXData.h"

namespace orvo::devlink {

// Status values the library makes itself; every other status is the lock's
// reply byte 5, passed through unchanged.
inline constexpr std::uint8_t kStatusSuccess = QX_STATUS_SUCCESS;
inline constexpr std::uint8_t kStatusTimeout = QX_STATUS_TIMEOUT;

inline constexpr std::int32_t kSendTimeMs = 500;

struct Command {
  std::span<const std::uint8_t> frame;  // frame and data block, sent together
  Wait wait;
  // Only the record read, the record delete and the user read send and read
  // once more when nothing at all came back.
  bool retryWhenSilent = false;
  std::int32_t sendTimeMs = kSendTimeMs;
};

struct Received {
  std::int32_t result = 0;              // what the serial library's read returned
  std::span<const std::uint8_t> bytes;  // the start of the reply buffer that was filled
};

struct Answer {
  bool echoed = false;                   // byte 2 echoed the command and byte 5 arrived
  std::uint8_t status = kStatusTimeout;  // byte 5 when echoed
  std::span<const std::uint8_t> bytes;   // the reply bytes that arrived

  // A success whose data up to byte `end` (exclusive) did not all arrive:
  // a reply cut short, which counts as no reply.
  bool CutShortBefore(std::size_t end) const {
    return status == kStatusSuccess && bytes.size() < end;
  }
};

// Send and read into the cleared `reply`, as the link is paced or fixed;
// what the last attempt brought.
Received Transfer(Device& device, const Command& command, std::span<std::uint8_t> reply);

// The status of a reply to `code`: reply byte 5 when byte 2 is code + 0x40,
// else kStatusTimeout (also when byte 5 did not arrive). Check bytes and
// markers are not looked at.
Answer CheckReply(std::span<const std::uint8_t> received, std::uint8_t code);

// Transfer, then CheckReply against the command code in byte 2 of the frame.
Answer Exchange(Device& device, const Command& command, std::span<std::uint8_t> reply);

// Exchange for a command whose reply is the 8-byte header alone.
std::uint8_t ExchangeForStatus(Device& device, const Command& command);

}  // namespace orvo::devlink
