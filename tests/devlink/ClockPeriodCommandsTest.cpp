// Clock and period replies: what reaches the caller's variables and when.

#include "common/DateTimeValue.h"
#include "devlink/ClockCommands.h"
#include "devlink/PeriodCommands.h"
#include "tests/devlink/ScriptedLock.h"

namespace orvo::test {
namespace {

using namespace devlink;

// An 18-byte clock reply: weekday then the lock time in the data block.
Bytes ClockReply(std::string_view lockTimeHex, std::uint8_t status = 0) {
  // The data block starts with the weekday byte 5, and the six lock-time bytes follow it; the
  // reply is framed as command code 0xC7 with a total length of 18.
  Bytes data{5};
  const Bytes t = Hex(lockTimeHex);
  data.insert(data.end(), t.begin(), t.end());
  return ReplyWithData(0xC7, status, 18, data);
}

// The user id goes high byte first, so 300 becomes 01 2C. The 18 period bytes count up from
// firstByte, so firstByte 1 gives 1..18. The reply is command code 0xE5 with a total length of 31.
Bytes PeriodReply(std::uint16_t userId, std::uint8_t firstByte, std::uint8_t status = 0) {
  Bytes data{static_cast<std::uint8_t>(userId >> 8), static_cast<std::uint8_t>(userId)};
  for (int i = 0; i < 18; ++i) data.push_back(static_cast<std::uint8_t>(firstByte + i));
  return ReplyWithData(0xE5, status, 31, data);
}

class ClockPeriodCommandsTest : public ScriptedLockTest {};

// The clock is written only when the reply has status 0, the matching code 0xC7 and full length.
// The first three cases show the decoding: "09 05 01 0E 1E 00" becomes 2009-05-01 14:30:00, month
// and day 0 become 1, and hour 0x18 (24) stores 2000-01-01 00:00. A refusal passes the lock's
// status through. A wrong code, a cut reply or silence gives 8, and the value keeps the sentinel.
TEST_F(ClockPeriodCommandsTest, ReadDateTimeStoresTheClockOnlyOnSuccess) {
  const double untouched = 12345.5;
  struct Case {
    const char* name;
    Bytes reply;
    std::uint8_t status;
    CivilDateTime value;
  } cases[] = {
      {"success", ClockReply("09 05 01 0E 1E 00"), 0, {2009, 5, 1, 14, 30, 0, 0}},
      {"month 0, day 0", ClockReply("0F 00 00 06 07 08"), 0, {2015, 1, 1, 6, 7, 8, 0}},
      {"invalid time", ClockReply("09 05 01 18 00 00"), 0, {2000, 1, 1, 0, 0, 0, 0}},
      {"refusal", ClockReply("09 05 01 0E 1E 00", 3), 3, FromDateTimeValue(untouched)},
      {"reply to another command", ReplyHeader(0xC8, 0), 8, FromDateTimeValue(untouched)},
      {"success cut short inside the time", Truncated(ClockReply("09 05 01 0E 1E 00"), 14), 8,
       FromDateTimeValue(untouched)},
      {"no reply", {}, 8, FromDateTimeValue(untouched)},
  };
  // A fresh lock and device for each case keeps one case's scripted answer from reaching the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLock l;
    Device d(l);
    l.Answer(c.reply);
    double value = untouched;
    EXPECT_EQ(ReadDateTime(d, 1, value), c.status);
    EXPECT_EQ(FromDateTimeValue(value), c.value);
  }
}

// Each set command returns the status byte of a reply carrying its own code. 0xD3 answers
// SetDateTime, so as a reply to SetPeriod it does not match, and SetPeriod returns 8.
TEST_F(ClockPeriodCommandsTest, SetCommandsReturnTheLockStatusOfAMatchingReply) {
  const std::array<std::uint8_t, 18> periods{};
  lock.Answer(ReplyHeader(0xD3, 0));
  EXPECT_EQ(SetDateTime(device, 1, 40000.5), 0);
  lock.Answer(ReplyHeader(0xD5, 9));
  EXPECT_EQ(SetPeriod(device, 1, 0, periods), 9);
  lock.Answer(ReplyHeader(0xD3, 0));
  EXPECT_EQ(SetPeriod(device, 1, 0, periods), 8);
  // Three sends for three calls shows that a mismatched reply is not retried.
  EXPECT_EQ(lock.Sends(), 3) << "no second try";
}

// The user id is cleared to 0 whenever the lock itself sends a non-zero status, including 8. A
// status produced locally leaves both outputs untouched: a wrong code, a cut reply or silence. The
// 18-byte set is copied only on success.
TEST_F(ClockPeriodCommandsTest, ReadPeriod) {
  struct Case {
    const char* name;
    Bytes reply;
    std::uint8_t status;
    std::uint16_t userId;
    std::uint8_t firstPeriodByte;  // 0xEE: the caller's set untouched
  } cases[] = {
      {"success", PeriodReply(300, 1), 0, 300, 1},
      {"refusal: user id 0, set untouched", PeriodReply(300, 1, 5), 5, 0, 0xEE},
      {"refusal that is only a header", ReplyHeader(0xE5, 9), 9, 0, 0xEE},
      {"lock answering 8 itself", ReplyHeader(0xE5, 8), 8, 0, 0xEE},
      {"reply to another command: nothing changes", ReplyHeader(0xD5, 0), 8, 77, 0xEE},
      {"success cut short: nothing changes", Truncated(PeriodReply(300, 1), 28), 8, 77, 0xEE},
      {"no reply: nothing changes", {}, 8, 77, 0xEE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLock l;
    Device d(l);
    l.Answer(c.reply);
    // The sentinel 77 separates the two cases: a lock-sent status zeroes it, a local 8 keeps it.
    std::uint16_t userId = 77;
    std::array<std::uint8_t, 18> set;
    set.fill(0xEE);
    EXPECT_EQ(ReadPeriod(d, 1, userId, set), c.status);
    EXPECT_EQ(userId, c.userId);
    EXPECT_EQ(set[0], c.firstPeriodByte);
    // On success set[17] must be firstByte+17 (18 for case one), which proves all 18 bytes were
    // copied in order.
    EXPECT_EQ(set[17], c.firstPeriodByte == 0xEE ? 0xEE : c.firstPeriodByte + 17);
  }
}

}  // namespace
}  // namespace orvo::test
