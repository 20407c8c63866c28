// The lock's clock is wall-clock time without a time zone: read and set
// through the lock gate, it never passes through the PC's local time.
#include "app/store/LockClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/store/DateTimeBridge.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedLock.h"

namespace orvo {
namespace {

// Runs the test in a time zone with daylight saving.
class InBerlin {
 public:
  InBerlin() : old_(std::getenv("TZ") ? std::getenv("TZ") : "") , had_(std::getenv("TZ") != nullptr) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  ~InBerlin() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_;
};

// Every operation holds its program folder; each test has a folder of its
// own, apart from other test programs running at the same time.
class LockClockTest : public ::testing::Test {
 protected:
  test::ProgramFolder folder;
};

TEST_F(LockClockTest, TimesThatLocalTimeLacksOrHasTwiceStayAsTheLockHasThem) {
  InBerlin tz;
  test::ScriptedLockInGate gate;
  struct Case {
    const char* what;
    QDate date;
    QTime time;
  };
  const Case cases[] = {
      {"the hour the clocks spring forward", QDate(2026, 3, 29), QTime(2, 30)},
      {"the hour the clocks fall back", QDate(2026, 10, 25), QTime(2, 30)},
      {"an ordinary time", QDate(2026, 6, 1), QTime(12, 0, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double value = QDateTimeToValue(WallClock(c.date, c.time));
    gate.Lock().clock = value;
    QDateTime read;
    ASSERT_EQ(ReadLockClock(read), kStatusSuccess);
    EXPECT_TRUE(read.isValid());
    EXPECT_EQ(read.date(), c.date);
    EXPECT_EQ(read.time(), c.time);

    gate.Lock().clock = 0;
    ASSERT_EQ(SetLockClock(read), kStatusSuccess);
    EXPECT_DOUBLE_EQ(gate.Lock().clock, value);
  }
}

TEST_F(LockClockTest, TheLinkDownAndTheLocksRefusal) {
  test::ScriptedLockInGate gate;
  QDateTime untouched = WallClock(QDate(2020, 1, 1), QTime(1, 2, 3));
  gate.Lock().clockStatus = 1;
  EXPECT_EQ(ReadLockClock(untouched), 1);
  EXPECT_EQ(untouched, WallClock(QDate(2020, 1, 1), QTime(1, 2, 3)));
  gate.Lock().answers = false;
  EXPECT_EQ(ReadLockClock(untouched), kStatusConnectionFailed);
  EXPECT_EQ(SetLockClock(untouched), kStatusConnectionFailed);
}

}  // namespace
}  // namespace orvo
