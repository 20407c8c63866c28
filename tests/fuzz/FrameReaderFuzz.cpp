// Fuzz target: orvo-locksim's frame reader on whatever arrives on the line.
//
// Input: byte 0 chooses how the rest is cut into the pieces that arrive one
// after the other (0: all at once); the rest is the bytes on the line.
//
// Every frame the reader gives passes the checks it promises: the marker its
// command needs at both ends, the check byte over bytes 1 to 5, and for the
// commands with a data block its announced length, its markers and its own
// check byte. The frames are pieces of the line, in order and without
// overlap, and how the bytes were cut into pieces changes nothing.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/locksim/FrameReader.h"

namespace {

using namespace orvo::locksim;

// The bytes that carried a frame, rebuilt from what the reader gives, after
// checking that the frame is one the reader may give at all.
Bytes FrameBytes(const Frame& f) {
  const std::uint8_t marker = MarkerFor(f.code);
  Bytes out{marker, f.machineId, f.code, f.params[0], f.params[1], f.params[2], 0, marker};
  out[6] = FrameCheck(&out[1], 5);
  const auto dataSize = DataBlockSize(f.code);
  if (!dataSize) {
    FUZZ_REQUIRE(f.data.empty(), "no data block for a command without one");
    return out;
  }
  FUZZ_REQUIRE(f.data.size() == *dataSize, "the command's own data length");
  FUZZ_REQUIRE(f.Param16() == *dataSize && f.params[2] == 0, "the frame announces the data length");
  out.push_back(kMarker);
  out.insert(out.end(), f.data.begin(), f.data.end());
  out.push_back(FrameCheck(f.data.data(), f.data.size()));
  out.push_back(kMarker);
  return out;
}

std::vector<Bytes> Drain(FrameReader& reader) {
  std::vector<Bytes> frames;
  while (auto frame = reader.Next()) frames.push_back(FrameBytes(*frame));
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t cut = data[0];
  const std::uint8_t* line = data + 1;
  const std::size_t length = size - 1;

  FrameReader whole;
  whole.Feed(line, length);
  const std::vector<Bytes> all = Drain(whole);

  FrameReader pieces;
  std::vector<Bytes> found;
  std::uint32_t state = cut;
  for (std::size_t at = 0; at < length;) {
    state = state * 1664525u + 1013904223u;
    const std::size_t piece = cut == 0 ? length : 1 + (state >> 24) % (cut % 24 + 1);
    const std::size_t n = std::min(piece, length - at);
    pieces.Feed(line + at, n);
    at += n;
    for (Bytes& frame : Drain(pieces)) found.push_back(std::move(frame));
  }
  FUZZ_REQUIRE(found == all, "the frames do not depend on how the bytes arrived: " +
                                 std::to_string(found.size()) + " frames in pieces, " +
                                 std::to_string(all.size()) + " at once");

  const std::uint8_t* from = line;
  for (const Bytes& frame : all) {
    const std::uint8_t* at = std::search(from, line + length, frame.begin(), frame.end());
    FUZZ_REQUIRE(at != line + length, "a frame is a piece of the line, after the one before it: " +
                                          orvo::fuzz::Hex(frame));
    from = at + frame.size();
  }
  return 0;
}
