#include "tools/locksim/SampleLock.h"

#include <algorithm>
#include <random>

namespace orvo::locksim {
namespace {

// Working hours: 07:30 to 19:00.
constexpr std::int64_t kDayStart = 7 * 3600 + 30 * 60;
constexpr std::int64_t kDaySpan = 19 * 3600 - kDayStart;

// Users who left: their records stay in the log after their ids are gone.
constexpr std::uint32_t kFormerUsers = 20;

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // 0 to n-1. The engine's output is fixed by the standard, so the same seed
  // gives the same lock everywhere; the tiny modulo bias does not matter.
  std::uint64_t Below(std::uint64_t n) { return engine_() % n; }

 private:
  std::mt19937_64 engine_;
};

std::uint8_t OpenType(Random& rnd) {
  const auto r = rnd.Below(100);
  if (r < 32) return open_type::kPassword;
  if (r < 64) return open_type::kIcCard;
  if (r < 92) return open_type::kFingerprint;
  return static_cast<std::uint8_t>(open_type::kMechanicalKey + (r - 92) / 2);  // 4 to 7
}

// The working days (Monday to Friday) before `today`, oldest first, as
// seconds at midnight.
std::vector<std::int64_t> WorkingDaysBefore(const CivilDateTime& today, std::size_t count) {
  std::vector<std::int64_t> days;
  CivilDateTime midnight = today;
  midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
  std::int64_t day = ToSeconds(midnight);
  while (days.size() < count) {
    day -= 86400;
    if (Weekday(FromSeconds(day)) <= 5) days.push_back(day);
  }
  std::reverse(days.begin(), days.end());
  return days;
}

void AddUsers(LockState& state, std::uint32_t users, std::uint64_t seed, Random& rnd) {
  std::size_t fingers = 0;
  for (std::uint32_t id = 1; id <= users; ++id) {
    User u;
    u.limit = id == 1 ? limit::kSenior : id % 25 == 2 ? limit::kAdministrator : limit::kOrdinary;
    u.type = static_cast<std::uint8_t>(1 + rnd.Below(15));
    u.password = static_cast<std::uint32_t>(100000 + rnd.Below(900000));
    if (rnd.Below(3) != 0 && fingers < kFingerCapacity) {
      u.finger = ScannedFinger(seed * 65537 + id);
      ++fingers;
    }
    state.users.emplace(static_cast<std::uint16_t>(id), std::move(u));
  }
}

void AddPeriods(LockState& state, Random& rnd) {
  state.periods[0] = {8, 0, 0, 12, 0, 0, 13, 30, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const auto& [id, user] : state.users) {
    if (id % 10 != 3) continue;
    const auto start = static_cast<std::uint8_t>(6 + rnd.Below(4));
    state.periods[id] = {start, 30, 0,  12, 0, 0,  13, 0, 0, static_cast<std::uint8_t>(17 + rnd.Below(4)),
                         0,     0,  20, 0,  0, 22, 0,  0};
  }
}

void AddRecords(LockState& state, std::uint32_t records, std::uint32_t users, const CivilDateTime& today,
                Random& rnd) {
  // About eighty records a working day, over one month at least and one
  // year at most.
  const std::size_t dayCount = std::clamp<std::size_t>((records + 79) / 80, 20, 250);
  const auto days = WorkingDaysBefore(today, dayCount);

  std::vector<std::int64_t> moments(records);
  for (auto& m : moments) m = static_cast<std::int64_t>(rnd.Below(dayCount * kDaySpan));
  std::sort(moments.begin(), moments.end());

  state.records.reserve(records);
  for (std::uint32_t i = 0; i < records; ++i) {
    Record r;
    r.number = i + 1;
    const bool former = users == 0 || rnd.Below(100) < 3;
    r.userId = static_cast<std::uint16_t>(
        former ? std::min<std::uint32_t>(users + 1 + rnd.Below(kFormerUsers), 65535) : 1 + rnd.Below(users));
    r.openType = OpenType(rnd);
    const std::int64_t m = moments[i];
    r.time =
        *ToLockTime(FromSeconds(days[static_cast<std::size_t>(m / kDaySpan)] + kDayStart + m % kDaySpan));
    state.records.push_back(r);
  }
}

}  // namespace

LockState GenerateSampleLock(std::uint32_t records, std::uint32_t users, std::uint64_t seed,
                             const CivilDateTime& today) {
  Random rnd(seed);
  LockState state;
  AddUsers(state, users, seed, rnd);
  AddPeriods(state, rnd);
  AddRecords(state, records, users, today, rnd);
  return state;
}

}  // namespace orvo::locksim
