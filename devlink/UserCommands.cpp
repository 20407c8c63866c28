/*
 * Carries out the user and registration commands: reading a block of users into x12.xml, deleting
 * one or all registrations, reading a user's password or fingerprint data, and enrolling a finger
 * in three steps. Each command builds a frame whose three bytes hold the user id and a selector,
 * then passes it through the exchange with its Wait entry. Reply fields reach the caller's outputs
 * or the exchange file only on status 0. The password and finger reads check the reply's length
 * before its status, so a short reply yields status 8.
 */
#include "devlink/UserCommands.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/ExchangeFile.h"
#include "devlink/CommandExchange.h"
#include "devlink/Frame.h"

namespace orvo::devlink {
namespace {

constexpr std::uint8_t kReadRegCode = 0x81;
constexpr std::uint8_t kDeleteRegCode = 0x82;
constexpr std::uint8_t kReadUserInfoCode = 0x88;
constexpr std::uint8_t kRegFinger1Code = 0x89;
constexpr std::uint8_t kRegFinger2Code = 0x8A;
constexpr std::uint8_t kRegFinger3Code = 0x8B;
constexpr std::uint8_t kClearRegCode = 0x8C;

constexpr std::uint8_t kReadPassword = 0;
constexpr std::uint8_t kReadFinger = 1;
// The enrolment code is sent plus 8 and wraps past 255. For example, code 1 goes out as 9 and code
// 250 as 2.
constexpr std::uint8_t kEnrolCodeOffset = 8;

// The 211-byte user reply holds 50 four-byte entries starting at byte 9, so they end at byte 209.
constexpr std::size_t kUserReplySize = 211;
constexpr std::size_t kPasswordReplySize = 21;
constexpr std::size_t kFingerReplySize = 352;
constexpr std::size_t kHeaderReplySize = 8;

constexpr std::size_t kFirstEntry = 9;
constexpr std::size_t kEntrySize = 4;
constexpr std::size_t kEntries = 50;
constexpr std::size_t kValuesPerUser = 3;

// Password reply: the number in bytes 14 to 17 (12 and 13 belong to the
// field but do not count), a byte for the caller at 18.
constexpr std::size_t kPasswordNumber = 14;
constexpr std::size_t kPasswordExtra = 18;
constexpr std::size_t kFingerData = 12;

const std::array<std::string, kValuesPerUser> kUserNames{"userid", "limited", "backupno"};

// Returns the user id as two bytes, followed by a third selector byte.
std::array<std::uint8_t, 3> UserIdAnd(std::uint16_t userId, std::uint8_t third) {
  const auto id = Bytes16(userId);
  return {id[0], id[1], third};
}

CommandFrame ReadUserInfoFrame(std::uint8_t machineId, std::uint16_t firstUserNo) {
  return BuildFrame(machineId, kReadUserInfoCode, UserIdAnd(firstUserNo, 0));
}
CommandFrame DeleteRegFrame(std::uint8_t machineId, std::uint16_t userId, std::uint8_t userType) {
  return BuildFrame(machineId, kDeleteRegCode, UserIdAnd(userId, userType));
}
CommandFrame ClearRegFrame(std::uint8_t machineId) {
  return BuildFrame(machineId, kClearRegCode, {0, 0, 0});
}
CommandFrame ReadRegFrame(std::uint8_t machineId, std::uint16_t userId, std::uint8_t what) {
  return BuildFrame(machineId, kReadRegCode, UserIdAnd(userId, what));
}
CommandFrame RegFinger1Frame(std::uint8_t machineId, std::uint16_t userId, std::uint8_t enrolCode) {
  // All three enrolment frames pass kFingerMarker to BuildFrame. Only the first carries the user
  // id and the offset enrolment code.
  return BuildFrame(machineId, kRegFinger1Code,
                    UserIdAnd(userId, static_cast<std::uint8_t>(enrolCode + kEnrolCodeOffset)),
                    kFingerMarker);
}
CommandFrame RegFinger2Frame(std::uint8_t machineId) {
  return BuildFrame(machineId, kRegFinger2Code, {0, 0, 0}, kFingerMarker);
}
CommandFrame RegFinger3Frame(std::uint8_t machineId) {
  return BuildFrame(machineId, kRegFinger3Code, {0, 0, 0}, kFingerMarker);
}

// Entry: user id (2 bytes), limit byte, user type. Empty entries are
// skipped and the users packed to the front; an entry cut short is skipped.
std::array<std::string, kEntries * kValuesPerUser> DecodeUsers(std::span<const std::uint8_t> received) {
  std::array<std::string, kEntries * kValuesPerUser> values;
  // c counts the users written while k walks the entries, which packs the users to the front of
  // values.
  std::size_t c = 0;
  for (std::size_t k = 0; k < kEntries; ++k) {
    const std::size_t at = kFirstEntry + k * kEntrySize;
    // A short reply ends the scan, and no later entry is read.
    if (received.size() < at + kEntrySize) break;
    const auto entry = received.subspan(at).first<kEntrySize>();
    // The loop uses continue rather than break: unlike record slots, an empty entry may be
    // followed by users. For example, if entry 0 is empty and entry 1 holds user 7, values 0 to 2
    // describe user 7.
    if (IsEmptySlot(entry)) continue;
    values[kValuesPerUser * c] = std::to_string(Read16(entry.first<2>()));
    values[kValuesPerUser * c + 1] = std::to_string(entry[2]);
    values[kValuesPerUser * c + 2] = std::to_string(entry[3]);
    ++c;
  }
  return values;
}

}  // namespace

std::uint8_t ReadUserInfo(Device& device, std::uint8_t machineId, std::uint16_t firstUserNo) {
  const CommandFrame frame = ReadUserInfoFrame(machineId, firstUserNo);
  std::array<std::uint8_t, kUserReplySize> reply{};
  const Answer answer =
      Exchange(device, {.frame = frame, .wait = Wait::ReadUserInfo, .retryWhenSilent = true}, reply);
  // A non-zero status returns before the write, so x12.xml is left untouched.
  if (answer.status != kStatusSuccess) return answer.status;
  WriteExchangeFile("x12.xml", kUserNames, DecodeUsers(answer.bytes));
  return kStatusSuccess;
}

std::uint8_t DeleteReg(Device& device, std::uint8_t machineId, std::uint16_t userId,
                       std::uint8_t userType) {
  const CommandFrame frame = DeleteRegFrame(machineId, userId, userType);
  return ExchangeForStatus(device, {.frame = frame, .wait = Wait::DeleteReg});
}

std::uint8_t ClearReg(Device& device, std::uint8_t machineId) {
  const CommandFrame frame = ClearRegFrame(machineId);
  return ExchangeForStatus(device, {.frame = frame, .wait = Wait::ClearReg});
}

std::uint8_t ReadRegPassword(Device& device, std::uint8_t machineId, std::uint16_t userId,
                             std::span<std::uint8_t, kPasswordDigitsSize> digits,
                             std::uint8_t& extra) {
  const CommandFrame frame = ReadRegFrame(machineId, userId, kReadPassword);
  std::array<std::uint8_t, kPasswordReplySize> reply{};
  const Answer answer = Exchange(device, {.frame = frame, .wait = Wait::ReadReg}, reply);
  // The reply must reach byte 18, the extra byte (19 bytes in all), before its status is used. A
  // shorter reply gives status 8.
  if (answer.CutShortBefore(kPasswordExtra + 1)) return kStatusTimeout;
  if (answer.status != kStatusSuccess) return answer.status;

  // extra and digits change only on success.
  extra = reply[kPasswordExtra];
  // For example, bytes 00 01 E2 40 give 123456, which is copied as six ASCII digits.
  const std::uint32_t number = std::uint32_t{reply[kPasswordNumber]} << 24 |
                               std::uint32_t{reply[kPasswordNumber + 1]} << 16 |
                               std::uint32_t{reply[kPasswordNumber + 2]} << 8 |
                               reply[kPasswordNumber + 3];
  const std::string text = std::to_string(number);  // at most 10 digits
  // Only as many bytes as the number has digits are written. The rest of digits keeps what the
  // caller had there, and no terminator is added.
  std::ranges::copy(text, digits.begin());
  return kStatusSuccess;
}

std::uint8_t ReadRegFinger(Device& device, std::uint8_t machineId, std::uint16_t userId,
                           std::span<std::uint8_t, kFingerDataSize> fingerData) {
  const CommandFrame frame = ReadRegFrame(machineId, userId, kReadFinger);
  std::array<std::uint8_t, kFingerReplySize> reply{};
  const Answer answer = Exchange(device, {.frame = frame, .wait = Wait::ReadReg}, reply);
  // The finger data starts at byte 12 and runs for kFingerDataSize bytes. The reply must reach its
  // end, or the result is status 8.
  if (answer.CutShortBefore(kFingerData + kFingerDataSize)) return kStatusTimeout;
  if (answer.status != kStatusSuccess) return answer.status;
  std::ranges::copy(std::span(reply).subspan<kFingerData, kFingerDataSize>(), fingerData.begin());
  return kStatusSuccess;
}

std::uint8_t RegFinger(Device& device, std::uint8_t machineId, std::uint16_t userId,
                       std::uint8_t enrolCode) {
  // This one buffer takes both the first and the second reply, the second overwriting the first.
  std::array<std::uint8_t, kHeaderReplySize> reply{};  // the first two replies are not examined
  const CommandFrame first = RegFinger1Frame(machineId, userId, enrolCode);
  // Transfer's results are not used. The second and third steps go ahead whatever came back, and
  // only the third step's status is returned.
  Transfer(device, {.frame = first, .wait = Wait::RegFinger1}, reply);
  const CommandFrame second = RegFinger2Frame(machineId);
  Transfer(device, {.frame = second, .wait = Wait::RegFinger2}, reply);
  const CommandFrame third = RegFinger3Frame(machineId);
  return ExchangeForStatus(device, {.frame = third, .wait = Wait::RegFinger3});
}

}  // namespace orvo::devlink
