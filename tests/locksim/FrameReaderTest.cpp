// The frame reader in-process: a frame is found whatever pieces its bytes
// arrive in, as they do on a serial line.

#include <gtest/gtest.h>

#include "tests/locksim/LockLine.h"
#include "tools/locksim/FrameReader.h"

namespace orvo::test {
namespace {

// Found by fuzzing: a clock setting whose 8-byte header arrived alone was
// judged by a data-block marker that had not arrived yet (a read past the
// bytes received), and the frame was usually dropped.
TEST(FrameReaderTest, DataFrameIsFoundWhateverPiecesItArrivesIn) {
  const Bytes clock = DataFrame(0x93, {5, 9, 5, 1, 14, 30, 0});
  for (const std::size_t first : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9},
                                  std::size_t{17}, clock.size()}) {
    locksim::FrameReader reader;
    reader.Feed(clock.data(), first);
    if (first < clock.size()) {
      EXPECT_FALSE(reader.Next().has_value()) << "after " << first << " bytes";
      EXPECT_TRUE(reader.HasPartial()) << "after " << first << " bytes";
      reader.Feed(clock.data() + first, clock.size() - first);
    }
    const auto frame = reader.Next();
    ASSERT_TRUE(frame.has_value()) << "first piece of " << first << " bytes";
    EXPECT_EQ(frame->code, 0x93);
    EXPECT_EQ(frame->data, (Bytes{5, 9, 5, 1, 14, 30, 0}));
    EXPECT_FALSE(reader.HasPartial());
  }
}

// Once byte 8 is there and is no data-block marker, the candidate is dropped
// and the reader picks up the next good frame.
TEST(FrameReaderTest, HeaderWithoutDataBlockIsDroppedForTheNextFrame) {
  const Bytes clock = DataFrame(0x93, {5, 9, 5, 1, 14, 30, 0});
  const Bytes wakeUp = CommandFrame(0x80);
  const Bytes line = Bytes(clock.begin(), clock.begin() + 8) + Bytes{0x00} + wakeUp;
  locksim::FrameReader reader;
  reader.Feed(line.data(), 8);
  EXPECT_FALSE(reader.Next().has_value());
  reader.Feed(line.data() + 8, line.size() - 8);
  const auto frame = reader.Next();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->code, 0x80);
  EXPECT_FALSE(reader.Next().has_value());
}

}  // namespace
}  // namespace orvo::test
