// Reading a generated lock block by block, as a download does: records in
// blocks of 25 from the requested number, users in blocks of 50.

#include <gtest/gtest.h>

#include "tests/locksim/LockLine.h"
#include "tests/support/LockSimProcess.h"

namespace orvo::test {
namespace {

// One 12-byte slot of a record reply, cut as Slots reads it: a three-byte big-endian record
// number, a two-byte user, one open-type byte, and six time bytes that are kept raw and compared
// byte by byte.
struct RecordSlot {
  std::uint32_t number;
  std::uint16_t user;
  std::uint8_t openType;
  Bytes time;
};

// Cuts the data area of a 311-byte record reply into slots: offsets 9 to 308, 300 bytes, so at
// most 25 slots. The first all-zero slot ends the list, so a block of 10 yields 10 and the 15 zero
// slots after it are not read. There is no size check, so the reply must be the full 311 bytes.
std::vector<RecordSlot> Slots(const Bytes& reply) {
  std::vector<RecordSlot> slots;
  // The bound at + 12 <= 309 lets the last slot start at 297: (297 - 9) / 12 + 1 = 25 slots.
  for (std::size_t at = 9; at + 12 <= 309; at += 12) {
    const Bytes slot(reply.begin() + static_cast<long>(at), reply.begin() + static_cast<long>(at) + 12);
    if (slot == Bytes(12, 0)) break;
    slots.push_back({static_cast<std::uint32_t>(slot[0] << 16 | slot[1] << 8 | slot[2]),
                     static_cast<std::uint16_t>(slot[3] << 8 | slot[4]), slot[5],
                     Bytes(slot.begin() + 6, slot.end())});
  }
  return slots;
}

// Puts the start number into the frame as three big-endian bytes: 37 becomes 0x00 0x00 0x25. It
// waits for the full 311-byte reply.
Bytes ReadRecords(LockLine& line, std::uint32_t from) {
  return line.Exchange(CommandFrame(0x83, static_cast<std::uint8_t>(from >> 16),
                                    static_cast<std::uint8_t>(from >> 8), static_cast<std::uint8_t>(from)),
                       311);
}

// With 60 records, the requests from 1, 26 and 51 return 25, 25 and 10 slots. The request from 61
// then gets a nonzero status in byte 5, which must be 11.
TEST(LockSimBlocks, SixtyRecordsComeInBlocksOf25_25_10ThenNoRecord) {
  LockSimProcess sim({"--records", "60", "--users", "40"});
  LockLine line(sim.PtyPath());
  std::uint32_t next = 1;
  std::vector<std::size_t> blockSizes;
  Bytes lastTime;
  for (;;) {
    const Bytes reply = ReadRecords(line, next);
    ASSERT_EQ(reply.size(), 311u);
    ASSERT_EQ(reply[2], 0xC3);
    // Byte 5 is the status. Any nonzero value ends the loop, so the expectation of 11 is checked
    // only once.
    if (reply[5] != 0) {
      EXPECT_EQ(reply[5], 11) << "no record";
      break;
    }
    const auto slots = Slots(reply);
    EXPECT_EQ(reply[3] << 8 | reply[4], static_cast<int>(slots.size())) << "bytes 3-4 count the block";
    blockSizes.push_back(slots.size());
    for (const auto& s : slots) {
      EXPECT_EQ(s.number, next) << "numbered from 1 without gaps, in order";
      // The first comparison is against an empty lastTime, which every time passes. Later ones
      // compare the raw time bytes lexicographically.
      EXPECT_GE(s.time, lastTime) << "times rise with the record number";
      EXPECT_GE(s.openType, 1);
      EXPECT_LE(s.openType, 7);
      lastTime = s.time;
      ++next;
    }
    // Stops a lock that never answers with a status from looping forever.
    ASSERT_LT(blockSizes.size(), 10u);
  }
  EXPECT_EQ(blockSizes, (std::vector<std::size_t>{25, 25, 10}));
}

// 37 through 60 is 24 records, fewer than a block's 25. This shows the block begins at the
// requested number, not at a multiple of 25.
TEST(LockSimBlocks, ABlockStartsAtTheRequestedNumber) {
  LockSimProcess sim({"--records", "60"});
  LockLine line(sim.PtyPath());
  const auto slots = Slots(ReadRecords(line, 37));
  ASSERT_EQ(slots.size(), 24u);
  EXPECT_EQ(slots.front().number, 37u);
  EXPECT_EQ(slots.back().number, 60u);
}

// Pages through users by asking from the id after the last one seen. 230 users come as four blocks
// of 50 and one of 30. The page after the last block is empty but keeps status 0, unlike records.
TEST(LockSimBlocks, TwoHundredThirtyUsersComeInBlocksOf50) {
  LockSimProcess sim({"--users", "230"});
  LockLine line(sim.PtyPath());
  std::uint16_t next = 0;
  std::vector<int> blockSizes;
  std::vector<std::uint16_t> ids;
  int seniors = 0, administrators = 0;
  for (;;) {
    // The start id goes in as two big-endian bytes, with a trailing 0.
    const Bytes reply =
        line.Exchange(CommandFrame(0x88, static_cast<std::uint8_t>(next >> 8), next & 0xFF, 0), 211);
    ASSERT_EQ(reply.size(), 211u);
    ASSERT_EQ(reply[2], 0xC8);
    ASSERT_EQ(reply[5], 0) << "an empty list is still status 0";
    int count = 0;
    // 50 entries of 4 bytes fill offsets 9 to 208.
    for (std::size_t at = 9; at < 209; at += 4) {
      // All-zero entries are skipped rather than ending the loop, so count is every nonzero entry
      // among the 50.
      if (reply[at] == 0 && reply[at + 1] == 0 && reply[at + 2] == 0 && reply[at + 3] == 0) continue;
      ids.push_back(static_cast<std::uint16_t>(reply[at] << 8 | reply[at + 1]));
      seniors += reply[at + 2] == 2;
      administrators += reply[at + 2] == 1;
      EXPECT_GE(reply[at + 3], 1) << "user type";
      EXPECT_LE(reply[at + 3], 15) << "user type";
      ++count;
    }
    EXPECT_EQ(reply[3] << 8 | reply[4], count);
    if (count == 0) break;
    blockSizes.push_back(count);
    // After ids 1 to 50, the next request starts from 51.
    next = static_cast<std::uint16_t>(ids.back() + 1);
    ASSERT_LT(blockSizes.size(), 10u);
  }
  EXPECT_EQ(blockSizes, (std::vector<int>{50, 50, 50, 50, 30}));
  ASSERT_EQ(ids.size(), 230u);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], i + 1);
  EXPECT_EQ(seniors, 1);
  EXPECT_GE(administrators, 2);
}

}  // namespace
}  // namespace orvo::test
