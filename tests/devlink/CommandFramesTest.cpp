// Every command against a silent lock: the exact bytes it sends (frames,
// check bytes, markers, data blocks), the time argument of the send, the
// wait it sleeps, the reply length it reads, and whether it tries again.

#include <functional>

#include "common/DateTimeValue.h"
#include "devlink/ClockCommands.h"
#include "devlink/Connection.h"
#include "devlink/PeriodCommands.h"
#include "devlink/RecordCommands.h"
#include "devlink/UserCommands.h"
#include "tests/devlink/ScriptedLock.h"

namespace orvo::test {
namespace {

using namespace devlink;

using Call = std::function<void(Device&)>;

// call runs one command on a silent lock, and log is every event the lock must record, in order. A
// send line shows the frame bytes, then after the slash the time argument passed with it.
struct FrameCase {
  const char* name;
  Call call;
  std::vector<std::string> log;
};

const std::array<std::uint8_t, 18> kPeriods = {8,  0, 0, 12, 0, 0,  // 08:00:00-12:00:00
                                               13, 30, 0, 18, 0, 0,  // 13:30:00-18:00:00
                                               0,  0, 0, 0,  0, 0};

// Each frame is a marker (F6, or F5 for enrolment), the machine, the command, three argument
// bytes, a check byte and the marker again. The check byte is the XOR of the five bytes between
// the markers: 01^80^00^00^00 = 81, and for machine 255, FF^80 = 7F. Record 100000 is sent as 01
// 86 A0 with check A5, and its time argument is its wait, 105. Clock set and period set add a data
// block in its own markers, with its length in the header: 7 for the clock, 0x14 = 20 for the
// periods. Its XOR check is 05^09^05^01^0E^1E^00 = 18 for the clock, and for the periods it covers
// the user id too (28). Only record read, record delete and user read are sent twice when the lock
// is silent.
std::vector<FrameCase> Cases() {
  return {
      {"wake-up", [](Device& d) { WakeUp(d, 1); },
       {"send F6 01 80 00 00 00 81 F6 /500", "sleep 101", "read 22"}},
      {"wake-up, machine 255", [](Device& d) { WakeUp(d, 255); },
       {"send F6 FF 80 00 00 00 7F F6 /500", "sleep 101", "read 22"}},
      {"end frame", [](Device& d) { EndCommand(d, 1); },
       {"send F6 01 80 00 00 01 80 F6 /500", "sleep 101", "read 22"}},
      {"record read from 100000, sent with its wait as time, tried twice",
       [](Device& d) { ReadRecord(d, 1, 100000); },
       {"send F6 01 83 01 86 A0 A5 F6 /105", "sleep 105", "read 311",
        "send F6 01 83 01 86 A0 A5 F6 /105", "sleep 105", "read 311"}},
      {"record read from 4194303", [](Device& d) { ReadRecord(d, 1, 4194303); },
       {"send F6 01 83 3F FF FF BD F6 /105", "sleep 105", "read 311",
        "send F6 01 83 3F FF FF BD F6 /105", "sleep 105", "read 311"}},
      {"record delete, tried twice",
       [](Device& d) {
         std::uint16_t n = 0;
         DeleteRecord(d, 1, 0, n);
       },
       {"send F6 01 84 00 00 00 85 F6 /500", "sleep 106", "read 8",
        "send F6 01 84 00 00 00 85 F6 /500", "sleep 106", "read 8"}},
      {"user read from 300, tried twice", [](Device& d) { ReadUserInfo(d, 1, 300); },
       {"send F6 01 88 01 2C 00 A4 F6 /500", "sleep 109", "read 211",
        "send F6 01 88 01 2C 00 A4 F6 /500", "sleep 109", "read 211"}},
      {"registration delete of user 300, type 2", [](Device& d) { DeleteReg(d, 1, 300, 2); },
       {"send F6 01 82 01 2C 02 AC F6 /500", "sleep 103", "read 8"}},
      {"registration clear", [](Device& d) { ClearReg(d, 1); },
       {"send F6 01 8C 00 00 00 8D F6 /500", "sleep 104", "read 8"}},
      {"password read of user 300",
       [](Device& d) {
         std::array<std::uint8_t, 10> digits{};
         std::uint8_t extra = 0;
         ReadRegPassword(d, 1, 300, digits, extra);
       },
       {"send F6 01 81 01 2C 00 AD F6 /500", "sleep 102", "read 21"}},
      {"fingerprint read of user 300",
       [](Device& d) {
         std::array<std::uint8_t, 338> data{};
         ReadRegFinger(d, 1, 300, data);
       },
       {"send F6 01 81 01 2C 01 AC F6 /500", "sleep 102", "read 352"}},
      {"fingerprint enrolment of user 300, code 250 goes as 2", [](Device& d) { RegFinger(d, 1, 300, 250); },
       {"send F5 01 89 01 2C 02 A7 F5 /500", "sleep 112", "read 8",
        "send F5 01 8A 00 00 00 8B F5 /500", "sleep 113", "read 8",
        "send F5 01 8B 00 00 00 8A F5 /500", "sleep 114", "read 8"}},
      {"clock set to 2009-05-01 14:30:00 (a Friday)",
       [](Device& d) { SetDateTime(d, 1, ToDateTimeValue({2009, 5, 1, 14, 30, 0, 0})); },
       {"send F6 01 93 00 07 00 95 F6 F6 05 09 05 01 0E 1E 00 18 F6 /500", "sleep 107", "read 8"}},
      {"clock read",
       [](Device& d) {
         double v = 0;
         ReadDateTime(d, 1, v);
       },
       {"send F6 01 87 00 00 00 86 F6 /500", "sleep 108", "read 18"}},
      {"period set of user 300, data check over the user id too",
       [](Device& d) { SetPeriod(d, 1, 300, kPeriods); },
       {"send F6 01 95 00 14 00 80 F6 F6 01 2C 08 00 00 0C 00 00 0D 1E 00 12 00 00 00 00 00 00 "
        "00 00 28 F6 /500",
        "sleep 110", "read 8"}},
      {"period read of user 300",
       [](Device& d) {
         std::uint16_t user = 300;
         std::array<std::uint8_t, 18> set{};
         ReadPeriod(d, 1, user, set);
       },
       {"send F6 01 A5 01 2C 00 89 F6 /500", "sleep 111", "read 31"}},
  };
}

class CommandFramesTest : public ScriptedLockTest {};

// The sleep lengths in the expected logs are the fixture's waits, so each case's device takes them
// over before the call.
TEST_F(CommandFramesTest, SilentLockSeesExactlyTheseCalls) {
  for (const FrameCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ScriptedLock silent;
    Device d(silent);
    d.waits = device.waits;
    c.call(d);
    EXPECT_EQ(silent.Log(), c.log);
    // A silent lock fills nothing, yet every read buffer must still have been cleared.
    EXPECT_TRUE(silent.EveryReadBufferCleared());
  }
}

TEST_F(CommandFramesTest, RecordNumberKeepsTwentyTwoBits) {
  // Bits above 21 are outside the protocol; the frame carries the low 22.
  ReadRecord(device, 1, 0x7FFFFFFF);
  // 0x7FFFFFFF keeps its low 22 bits, 0x3FFFFF (4194303), so the frame equals the one in the
  // 4194303 case.
  EXPECT_EQ(ToHex(lock.Sent().front()), "F6 01 83 3F FF FF BD F6");
}

// Without an OpenConnection the wait table is never loaded, so the one sleep before the read is 0.
TEST_F(CommandFramesTest, CommandBeforeAnyOpenSleepsNothing) {
  ScriptedLock fresh;
  Device neverOpened(fresh);
  double value = 0;
  ReadDateTime(neverOpened, 1, value);
  EXPECT_EQ(fresh.Sleeps(), std::vector<std::string>{"sleep 0"});
}

}  // namespace
}  // namespace orvo::test
