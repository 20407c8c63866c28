#pragma once
// Misbehaviour on request: turns the lock's correct reply into the faulty
// bytes that go on the line.

#include <cstdint>
#include <vector>

#include "tools/locksim/Options.h"
#include "tools/locksim/Protocol.h"

namespace orvo::locksim {

// The reply's bytes with every fault of `faults` applied except kSilent and
// kSilentClock, which the caller handles by sending nothing:
//  - kBadTime: the times in record blocks, the clock reply and the wake-up
//    reply are made invalid (month 13, day 31 of April, hour 24, minute 60,
//    in turn by record number);
//  - kBadClock: the same for the clock reply alone;
//  - kWrongCode: byte 2 carries the reply code of the next command code;
//  - kShort: only the first half of the bytes.
Bytes FaultyReply(const std::vector<Fault>& faults, std::uint8_t machineId, Reply reply);

}  // namespace orvo::locksim
