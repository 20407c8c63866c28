#pragma once
// The lock type codes ([Sys] lock in Orvo.ini) and what each group of codes
// decides: which Period window the main window offers, and whether user
// numbers read from the lock are stored plus 1.

#include <cstdint>

namespace orvo {

// The code a program without a stored code works with.
inline constexpr std::uint16_t kDefaultLockType = 3418;

// The one code whose period query window opens with the ids 41 to 60.
inline constexpr std::uint16_t kLockType3486 = 3486;

enum class LockGroup {
  None,   // 0: no device window may open
  A,      // 3452, 3418, 3465, 3486: per-user periods, user numbers shifted
  B,      // 3407, 3471, 3429, 3493: lock-wide periods, numbers as they are
  Other,  // every other code (42, 13, 14 from the version list ...)
};

constexpr LockGroup GroupOf(std::uint16_t code) {
  switch (code) {
    case 0: return LockGroup::None;
    case 3452: case 3418: case 3465: case 3486: return LockGroup::A;
    case 3407: case 3471: case 3429: case 3493: return LockGroup::B;
    default: return LockGroup::Other;
  }
}

// ShiftUserNumbers as a lock type code leaves it: set by group A, cleared
// by group B, as it was for any other code.
void ApplyLockTypeFlag(std::uint16_t code);

}  // namespace orvo
