/*
 * Reads a block of the lock's unlock records and deletes records. Both commands address a record
 * number packed into three frame bytes. ReadRecord collects a 311-byte reply and decodes up to 25
 * twelve-byte slots into four text values each. It writes those values to x5.xml only on status 0.
 * DeleteRecord uses an 8-byte reply and hands back its bytes 3 and 4 whatever the status.
 */
#include "devlink/RecordCommands.h"

#include <array>
#include <string>

#include "common/ExchangeFile.h"
#include "common/RecTime.h"
#include "devlink/CommandExchange.h"
#include "devlink/Frame.h"
#include "devlink/LockTime.h"

namespace orvo::devlink {
namespace {

constexpr std::uint8_t kReadRecordCode = 0x83;
constexpr std::uint8_t kDeleteRecordCode = 0x84;
// The slots end at byte 309 (9 + 25 × 12), and the reply buffer is 311 bytes.
constexpr std::size_t kRecordReplySize = 311;
constexpr std::size_t kDeleteReplySize = 8;

constexpr std::size_t kFirstSlot = 9;
constexpr std::size_t kSlotSize = 12;
constexpr std::size_t kSlots = 25;
constexpr std::size_t kValuesPerRecord = 4;

const std::array<std::string, kValuesPerRecord> kRecordNames{"recordno", "userid", "rectime",
                                                             "backupno"};

// A record number travels in 22 bits: bits 21-16, 15-8, 7-0.
std::array<std::uint8_t, 3> RecordNumberBytes(std::int32_t recordNo) {
  // The number is converted to unsigned first, so the shifts are well defined for negative input.
  // Only the low 22 bits go out. For example, 0x123456 is sent as 12 34 56, and 0x400001 as 00 00
  // 01.
  const auto n = static_cast<std::uint32_t>(recordNo);
  return {static_cast<std::uint8_t>(n >> 16 & 0x3F), static_cast<std::uint8_t>(n >> 8 & 0xFF),
          static_cast<std::uint8_t>(n & 0xFF)};
}

CommandFrame ReadRecordFrame(std::uint8_t machineId, std::int32_t recordNo) {
  return BuildFrame(machineId, kReadRecordCode, RecordNumberBytes(recordNo));
}

CommandFrame DeleteRecordFrame(std::uint8_t machineId, std::int32_t recordNo) {
  return BuildFrame(machineId, kDeleteRecordCode, RecordNumberBytes(recordNo));
}

// Slot: record number (3 bytes, the first taken whole), user id (2), open
// type (1), lock time (6).
void DecodeSlot(std::span<const std::uint8_t, kSlotSize> slot, std::span<std::string> values) {
  // The top byte is taken whole here, not masked to 6 bits as when sending. A slot byte of 0x40
  // therefore reads as at least 4194304.
  const std::uint32_t recordNo = std::uint32_t{slot[0]} << 16 | std::uint32_t{slot[1]} << 8 | slot[2];
  values[0] = std::to_string(recordNo);
  values[1] = std::to_string(Read16(slot.subspan<3, 2>()));
  // The time goes through LockTimeFields, so bytes that form no valid time show as 2000-01-01
  // 00:00:00 instead of failing.
  values[2] = FormatRecTime(LockTimeFields(slot.subspan<6, 6>()));
  // Byte 5 of the slot goes to the fourth column, named backupno.
  values[3] = std::to_string(slot[5]);
}

// Slots from the front up to the first empty one; a slot cut short ends the
// block as well.
std::array<std::string, kSlots * kValuesPerRecord> DecodeRecords(std::span<const std::uint8_t> received) {
  std::array<std::string, kSlots * kValuesPerRecord> values;
  for (std::size_t k = 0; k < kSlots; ++k) {
    const std::size_t at = kFirstSlot + k * kSlotSize;
    // A reply that arrived short stops decoding at the first incomplete slot. Every later value
    // stays an empty string.
    if (received.size() < at + kSlotSize) break;
    const auto slot = received.subspan(at).first<kSlotSize>();
    // Slots after the first empty one are never read, even if they hold data.
    if (IsEmptySlot(slot)) break;
    DecodeSlot(slot, std::span(values).subspan(k * kValuesPerRecord, kValuesPerRecord));
  }
  return values;
}

}  // namespace

std::uint8_t ReadRecord(Device& device, std::uint8_t machineId, std::int32_t firstRecordNo) {
  const CommandFrame frame = ReadRecordFrame(machineId, firstRecordNo);
  std::array<std::uint8_t, kRecordReplySize> reply{};
  // The wait table's value for ReadRecord is also passed as sendTimeMs, the time given to the
  // send.
  const std::int32_t wait = device.waits[Wait::ReadRecord];
  const Answer answer = Exchange(
      device, {.frame = frame, .wait = Wait::ReadRecord, .retryWhenSilent = true, .sendTimeMs = wait},
      reply);
  // Any non-zero status returns before the file is written, so x5.xml keeps its earlier content.
  if (answer.status != kStatusSuccess) return answer.status;
  // Decoding works from answer.bytes, and DecodeRecords stops at any slot that runs past its end.
  WriteExchangeFile("x5.xml", kRecordNames, DecodeRecords(answer.bytes));
  return kStatusSuccess;
}

std::uint8_t DeleteRecord(Device& device, std::uint8_t machineId, std::int32_t recordNo,
                          std::uint16_t& returnedNumber) {
  const CommandFrame frame = DeleteRecordFrame(machineId, recordNo);
  std::array<std::uint8_t, kDeleteReplySize> reply{};
  const Answer answer =
      Exchange(device, {.frame = frame, .wait = Wait::DeleteRecord, .retryWhenSilent = true}, reply);
  // This read comes from the zero-initialised buffer and runs on every status. Bytes that never
  // arrived therefore give 0.
  returnedNumber = Read16(std::span(reply).subspan<3, 2>());
  return answer.status;
}

}  // namespace orvo::devlink
