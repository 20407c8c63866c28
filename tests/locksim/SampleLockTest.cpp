// The sample lock: what a lock looks like after some months of use, the same
// for the same seed.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tools/locksim/SampleLock.h"
#include "tools/locksim/StateFile.h"

namespace orvo::test {
namespace {

namespace ls = orvo::locksim;

// Records must fall before midnight of this day and within 400 days before it.
const CivilDateTime kToday{2024, 3, 13, 10, 0, 0, 0};  // a Wednesday

TEST(LockSimSampleLock, LooksLikeALockInUse) {
  // Asks for 3000 records, 230 users and seed 42, as the size checks below confirm.
  const ls::LockState lock = ls::GenerateSampleLock(3000, 230, 42, kToday);

  ASSERT_EQ(lock.users.size(), 230u);
  EXPECT_EQ(lock.users.begin()->first, 1);
  EXPECT_EQ(lock.users.rbegin()->first, 230);
  std::map<int, int> limits;
  std::set<int> types;
  // Following the fixture's description, limit 2 is the senior administrator, 1 an administrator
  // and 0 ordinary.
  for (const auto& [id, u] : lock.users) {
    ++limits[u.limit];
    types.insert(u.type);
    EXPECT_TRUE(u.finger.empty() || u.finger.size() == ls::kFingerDataSize);
  }
  EXPECT_EQ(limits[2], 1) << "one senior administrator";
  EXPECT_GE(limits[1], 3) << "a few administrators";
  EXPECT_LE(limits[1], 20);
  EXPECT_EQ(*types.begin(), 1);
  EXPECT_EQ(*types.rbegin(), 15);
  EXPECT_GE(types.size(), 12u) << "types spread over 1 to 15";

  ASSERT_EQ(lock.records.size(), 3000u);
  // Midnight of kToday, so records from earlier that same morning would fail.
  const std::int64_t today = ls::ToSeconds({kToday.year, kToday.month, kToday.day, 0, 0, 0, 0});
  std::int64_t previous = 0;
  int byFormerUsers = 0, byPasswordCardOrFinger = 0;
  for (std::size_t i = 0; i < lock.records.size(); ++i) {
    const ls::Record& r = lock.records[i];
    // Record numbers start at 1 with no gaps, and times never go down as numbers rise.
    EXPECT_EQ(r.number, i + 1);
    const CivilDateTime t = ls::ToCivil(r.time);
    ASSERT_TRUE(IsValidDateTime(t));
    const std::int64_t s = ls::ToSeconds(t);
    EXPECT_GE(s, previous) << "times rise with the record number";
    EXPECT_LT(s, today) << "all before today";
    EXPECT_GT(s, today - 400 * 86400) << "within the past months";
    // Weekday values 1 to 5 are taken as working days here.
    EXPECT_LE(Weekday(t), 5) << "working days";
    EXPECT_GE(t.hour * 60 + t.minute, 7 * 60 + 30) << "working hours";
    EXPECT_LT(t.hour, 19);
    EXPECT_GE(r.openType, 1);
    EXPECT_LE(r.openType, 7);
    // Open types 1 to 3 count as password, card or fingerprint, and must make up more than 2400 of
    // the 3000 records.
    byPasswordCardOrFinger += r.openType <= 3;
    // A record's user is a former user when the users map lacks its id. There must be at least 1
    // and at most 299 such records.
    byFormerUsers += lock.users.count(r.userId) == 0;
    previous = s;
  }
  EXPECT_GT(byPasswordCardOrFinger, 3000 * 8 / 10) << "mostly password, card or fingerprint";
  EXPECT_GT(byFormerUsers, 0) << "a few records by users the lock no longer knows";
  EXPECT_LT(byFormerUsers, 3000 / 10);

  ASSERT_TRUE(lock.periods.count(0)) << "lock-wide periods";
  EXPECT_GT(lock.periods.size(), 1u) << "and some users' own";
  for (const auto& [id, set] : lock.periods) {
    EXPECT_TRUE(ls::IsValidPeriodSet(set));
    // Key 0 holds the lock-wide periods. Every other key must be a user the lock has.
    EXPECT_TRUE(id == 0 || lock.users.count(id));
  }
}

TEST(LockSimSampleLock, TheSeedDecides) {
  const auto a = ls::GenerateSampleLock(500, 40, 1, kToday);
  EXPECT_EQ(ls::GenerateSampleLock(500, 40, 1, kToday), a);
  EXPECT_NE(ls::GenerateSampleLock(500, 40, 2, kToday), a);
}

TEST(LockSimSampleLock, SurvivesTheStateFormat) {
  const auto lock = ls::GenerateSampleLock(500, 40, 3, kToday);
  ls::LockState back;
  // The formatted settings and records are parsed into a fresh LockState, which must equal the
  // original.
  ls::ParseSettings(ls::FormatSettings(lock), "settings", back);
  ls::ParseRecords(ls::FormatRecords(lock.records), "records", back.records);
  EXPECT_EQ(back, lock);
}

TEST(LockSimSampleLock, RecordsWithoutUsersAreByFormerUsers) {
  // With no users at all, every record is by a former user, yet none may carry user id 0.
  const auto lock = ls::GenerateSampleLock(50, 0, 1, kToday);
  EXPECT_TRUE(lock.users.empty());
  ASSERT_EQ(lock.records.size(), 50u);
  for (const auto& r : lock.records) EXPECT_NE(r.userId, 0) << "an all-zero slot would end a block";
}

}  // namespace
}  // namespace orvo::test
