#pragma once
// A lock as one would find it after some months of use, made up from a seed:
// users 1..N (one senior administrator, a few administrators), records on
// working days and hours before `today`, ascending in time with the record
// number, mostly opened by password, card or fingerprint, a few by users the
// lock no longer knows, and some periods.

#include <cstdint>

#include "common/DateTimeValue.h"
#include "tools/locksim/LockState.h"

namespace orvo::locksim {

LockState GenerateSampleLock(std::uint32_t records, std::uint32_t users, std::uint64_t seed,
                             const CivilDateTime& today);

}  // namespace orvo::locksim
