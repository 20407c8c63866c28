#include "tools/locksim/LockState.h"

namespace orvo::locksim {

bool IsValidPeriodSet(const PeriodSet& set) {
  for (std::size_t i = 0; i < set.size(); i += 3)
    if (set[i] > 23 || set[i + 1] > 59 || set[i + 2] > 59) return false;
  return true;
}

std::vector<std::uint8_t> ScannedFinger(std::uint64_t seed) {
  // splitmix64: cheap, and good enough to look like scanner data.
  std::vector<std::uint8_t> data(kFingerDataSize);
  std::uint64_t x = seed;
  for (std::size_t i = 0; i < data.size(); i += 8) {
    x += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    for (std::size_t k = 0; k < 8 && i + k < data.size(); ++k)
      data[i + k] = static_cast<std::uint8_t>(z >> (8 * k));
  }
  data[0] |= 0x01;  // a template never starts with a zero byte
  return data;
}

}  // namespace orvo::locksim
