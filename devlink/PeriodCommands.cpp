/*
 * Sets and reads the daily period set of a user or of the whole lock through the command exchange.
 * SetPeriod sends the user id and the 18-byte set as a data block and returns only the lock's
 * status. ReadPeriod sends the user id in a plain frame and copies the id and the set out of a
 * 31-byte reply. Each call names its own Wait entry.
 */
#include "devlink/PeriodCommands.h"

#include <algorithm>
#include <array>

#include "devlink/CommandExchange.h"
#include "devlink/Frame.h"

namespace orvo::devlink {
namespace {

constexpr std::uint8_t kSetPeriodCode = 0x95;
constexpr std::uint8_t kReadPeriodCode = 0xA5;
constexpr std::size_t kReadPeriodReplySize = 31;
// Reply: user id at 9 and 10, the period set at 11 to 28.
constexpr std::size_t kReplyUserId = 9;
constexpr std::size_t kReplyPeriodSet = 11;

// Data block: user id, then the period set.
std::array<std::uint8_t, 2 + kPeriodSetSize> PeriodData(
    std::uint16_t userId, std::span<const std::uint8_t, kPeriodSetSize> periodSet) {
  std::array<std::uint8_t, 2 + kPeriodSetSize> data{};
  // Bytes16 fills the first two bytes with the user id. The period set follows unchanged from
  // offset 2, so the block is 2 + 18 = 20 bytes.
  std::ranges::copy(Bytes16(userId), data.begin());
  std::ranges::copy(periodSet, data.begin() + 2);
  return data;
}

auto SetPeriodFrame(std::uint8_t machineId, std::uint16_t userId,
                    std::span<const std::uint8_t, kPeriodSetSize> periodSet) {
  return BuildFrameWithData(machineId, kSetPeriodCode, PeriodData(userId, periodSet));
}

CommandFrame ReadPeriodFrame(std::uint8_t machineId, std::uint16_t userId) {
  const auto id = Bytes16(userId);
  // The read frame has no data block. The user id fills the first two of the three bytes
  // BuildFrame takes, and the third is 0.
  return BuildFrame(machineId, kReadPeriodCode, {id[0], id[1], 0});
}

}  // namespace

std::uint8_t SetPeriod(Device& device, std::uint8_t machineId, std::uint16_t userId,
                       std::span<const std::uint8_t, kPeriodSetSize> periodSet) {
  const auto frame = SetPeriodFrame(machineId, userId, periodSet);
  return ExchangeForStatus(device, {.frame = frame, .wait = Wait::SetPeriod});
}

std::uint8_t ReadPeriod(Device& device, std::uint8_t machineId, std::uint16_t& userId,
                        std::span<std::uint8_t, kPeriodSetSize> periodSet) {
  const CommandFrame frame = ReadPeriodFrame(machineId, userId);
  std::array<std::uint8_t, kReadPeriodReplySize> reply{};
  const Answer answer = Exchange(device, {.frame = frame, .wait = Wait::ReadPeriod}, reply);
  // Nothing is touched unless the reply echoes this command and is not cut short before the end of
  // the period set, at 11 + 18 = 29 bytes. Otherwise both userId and periodSet keep their values.
  if (!answer.echoed || answer.CutShortBefore(kReplyPeriodSet + kPeriodSetSize))
    return kStatusTimeout;  // no matching reply: nothing changes

  // userId is cleared before the status is checked. A refusal therefore comes back with user 0,
  // and periodSet is left alone.
  userId = 0;
  if (answer.status != kStatusSuccess) return answer.status;
  userId = Read16(std::span(reply).subspan<kReplyUserId, 2>());
  std::ranges::copy(std::span(reply).subspan<kReplyPeriodSet, kPeriodSetSize>(), periodSet.begin());
  return kStatusSuccess;
}

}  // namespace orvo::devlink
