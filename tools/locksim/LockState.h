#pragma once
// Everything a lock keeps: its record log, its user table, the daily periods
// of each user and of the lock as a whole (user id 0), and its clock offset.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "tools/locksim/LockTime.h"

namespace orvo::locksim {

// Open types the lock reports.
namespace open_type {
constexpr std::uint8_t kPassword = 1;
constexpr std::uint8_t kIcCard = 2;
constexpr std::uint8_t kFingerprint = 3;
constexpr std::uint8_t kMechanicalKey = 4;
constexpr std::uint8_t kRemoteControl = 5;
constexpr std::uint8_t kCardAndPassword = 6;
constexpr std::uint8_t kFingerprintAndPassword = 7;
}  // namespace open_type

// Limit bytes.
namespace limit {
constexpr std::uint8_t kOrdinary = 0;
constexpr std::uint8_t kAdministrator = 1;
constexpr std::uint8_t kSenior = 2;
}  // namespace limit

// Record numbers travel in 22 bits.
constexpr std::uint32_t kMaxRecordNumber = 0x3FFFFF;

constexpr std::size_t kFingerDataSize = 338;
// How many fingerprints the lock can hold.
constexpr std::size_t kFingerCapacity = 1000;
constexpr std::size_t kPeriodSetSize = 18;

struct Record {
  std::uint32_t number = 0;
  std::uint16_t userId = 0;
  std::uint8_t openType = 0;
  LockTime time;

  friend bool operator==(const Record&, const Record&) = default;
};

struct User {
  std::uint8_t limit = limit::kOrdinary;
  std::uint8_t type = 1;  // 1 to 15, never 0: an all-zero user entry is an empty slot
  std::uint32_t password = 0;
  std::vector<std::uint8_t> finger;  // empty, or kFingerDataSize bytes

  friend bool operator==(const User&, const User&) = default;
};

// Three periods, each start hour, minute, second and end hour, minute, second.
using PeriodSet = std::array<std::uint8_t, kPeriodSetSize>;

// Hours 0 to 23, minutes and seconds 0 to 59.
bool IsValidPeriodSet(const PeriodSet& set);

// A fingerprint as the scanner stores it: kFingerDataSize bytes that look
// random, never all zero, the same for the same seed.
std::vector<std::uint8_t> ScannedFinger(std::uint64_t seed);

struct LockState {
  std::vector<Record> records;                 // ascending record numbers, no two alike
  std::map<std::uint16_t, User> users;         // ids 1 to 65535
  std::map<std::uint16_t, PeriodSet> periods;  // 0 = the whole lock
  std::int64_t clockOffset = 0;                // seconds ahead of the PC's clock

  friend bool operator==(const LockState&, const LockState&) = default;
};

}  // namespace orvo::locksim
