/*
 * Sets and reads the lock's clock through Exchange. Setting sends the weekday byte and six
 * lock-time bytes as a data block behind the frame. Reading asks with three zero parameters and
 * decodes the six bytes at reply offset 10, but only when the status is success and those bytes
 * all arrived.
 */
#include "devlink/ClockCommands.h"

#include <array>

#include "devlink/CommandExchange.h"
#include "devlink/Frame.h"
#include "devlink/LockTime.h"

namespace orvo::devlink {
namespace {

constexpr std::uint8_t kSetDateTimeCode = 0x93;
constexpr std::uint8_t kReadDateTimeCode = 0x87;
constexpr std::size_t kReadDateTimeReplySize = 18;
// Reply: weekday at 9 (not used), lock time at 10 to 15.
constexpr std::size_t kReplyLockTime = 10;

// Data block: weekday, then the lock time.
std::array<std::uint8_t, 7> ClockData(double value) {
  const LockTime time = EncodeLockTime(value);
  return {WeekdayByte(value), time[0], time[1], time[2], time[3], time[4], time[5]};
}

// Seven data bytes make an 18-byte send: the 8-byte frame, then marker, data, check byte and
// marker.
auto SetDateTimeFrame(std::uint8_t machineId, double value) {
  return BuildFrameWithData(machineId, kSetDateTimeCode, ClockData(value));
}

CommandFrame ReadDateTimeFrame(std::uint8_t machineId) {
  return BuildFrame(machineId, kReadDateTimeCode, {0, 0, 0});
}

}  // namespace

std::uint8_t SetDateTime(Device& device, std::uint8_t machineId, double value) {
  const auto frame = SetDateTimeFrame(machineId, value);
  return ExchangeForStatus(device, {.frame = frame, .wait = Wait::SetDateTime});
}

std::uint8_t ReadDateTime(Device& device, std::uint8_t machineId, double& value) {
  const CommandFrame frame = ReadDateTimeFrame(machineId);
  std::array<std::uint8_t, kReadDateTimeReplySize> reply{};
  const Answer answer = Exchange(device, {.frame = frame, .wait = Wait::ReadDateTime}, reply);
  // kReplyLockTime + 6 is 16, so a success reply shorter than 16 bytes lacks part of the lock time
  // and is reported as a timeout, leaving value untouched.
  if (answer.CutShortBefore(kReplyLockTime + 6)) return kStatusTimeout;
  if (answer.status == kStatusSuccess)
    value = DecodeLockTime(std::span(reply).subspan<kReplyLockTime, 6>());
  return answer.status;
}

}  // namespace orvo::devlink
