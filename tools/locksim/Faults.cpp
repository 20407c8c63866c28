/*
 * Applies the requested faults to one reply. The time faults change the data of a successful reply
 * before EncodeReply, so the encoded bytes carry them. kWrongCode shifts the code before encoding.
 * kShort cuts the encoded bytes afterwards.
 */
#include "tools/locksim/Faults.h"

#include <algorithm>

#include "tools/locksim/Lock.h"
#include "tools/locksim/LockTime.h"

namespace orvo::locksim {
namespace {

// Spoils six lock-time bytes in one of four ways, each of which a decoder
// has to notice.
void SpoilTime(std::uint8_t* t, unsigned variant) {
  // For a record whose number has low byte 6, the variant is 6 % 4 = 2, giving hour 24.
  switch (variant % 4) {
    case 0: t[1] = 13; break;  // month 13
    case 1:
      t[1] = 4;
      t[2] = 31;
      break;                    // 31 April
    case 2: t[3] = 24; break;   // hour 24
    default: t[4] = 60; break;  // minute 60
  }
}

void SpoilTimes(Reply& r) {
  // Refusals and replies without data are left as they are.
  if (!r.data || r.status != status::kOk) return;
  Bytes& d = *r.data;
  switch (r.code) {
    case code::kReadRecord:
      // Walks whole record slots and stops at the first all-zero slot, the padding after the last
      // record.
      for (std::size_t at = 0; at + reply_size::kRecordSlot <= d.size(); at += reply_size::kRecordSlot) {
        const auto slot = d.begin() + static_cast<long>(at);
        if (std::all_of(slot, slot + reply_size::kRecordSlot, [](std::uint8_t b) { return b == 0; })) break;
        // Within a slot the time follows 3 number bytes, 2 user-id bytes and the open-type byte;
        // byte 2 is the number's low byte.
        SpoilTime(&d[at + 6], d[at + 2]);  // by the record number's low byte
      }
      break;
    // The clock reply puts a weekday byte first, and the wake-up reply puts 3 count bytes and 2
    // user bytes before its time.
    case code::kReadDateTime: SpoilTime(&d[1], 0); break;
    case code::kWakeUp: SpoilTime(&d[5], 0); break;
    default: break;
  }
}

}  // namespace

Bytes FaultyReply(const std::vector<Fault>& faults, std::uint8_t machineId, Reply reply) {
  auto has = [&](Fault f) { return std::find(faults.begin(), faults.end(), f) != faults.end(); };
  if (has(Fault::kBadTime)) SpoilTimes(reply);
  // With kBadTime also set, the clock reply is spoiled twice in the same way, with the same
  // result.
  if (has(Fault::kBadClock) && reply.code == code::kReadDateTime) SpoilTimes(reply);
  if (has(Fault::kWrongCode)) reply.code = static_cast<std::uint8_t>(reply.code + 1);
  Bytes bytes = EncodeReply(machineId, reply);
  // Rounds down: an 11-byte reply keeps 5 bytes.
  if (has(Fault::kShort)) bytes.resize(bytes.size() / 2);
  return bytes;
}

}  // namespace orvo::locksim
