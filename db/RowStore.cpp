/*
 * Holds fetched rows compactly. Each value is appended as a one-byte tag and its payload into
 * blocks of 1024 rows, and each row's byte offset in its block is kept. Callers add one value per
 * column in column order, then call EndRow. Integers become zigzag varints, reals their raw bytes,
 * texts a packed date-time, a dictionary reference, or a length and bytes. Get jumps to the row's
 * start and walks its values, skipping payloads, until it reaches the column.
 */
#include "db/RowStore.h"

#include <cstring>

namespace orvo::db {

namespace {

constexpr std::int64_t kRowsPerBlock = 1024;
// Texts up to this length go into the column's dictionary until it holds
// this many: names, sexes, type names repeat; a column of unique texts stops
// growing its dictionary early.
constexpr std::size_t kDictionaryTextMax = 64;
constexpr std::size_t kDictionaryEntriesMax = 4096;

enum Tag : std::uint8_t { kNull, kInteger, kReal, kText, kTextRef, kDateTime };

// Where a date-time text has digits ('d'); every other character must match.
constexpr std::string_view kDateTimeShape = "dddd-dd-dd dd:dd:dd";

// A date-time text as the number its 14 digits make: 7 bytes instead of 20.
bool PackDateTime(std::string_view text, std::uint64_t& packed) {
  if (text.size() != kDateTimeShape.size()) return false;
  packed = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kDateTimeShape[i] != 'd') {
      if (text[i] != kDateTimeShape[i]) return false;
    } else if (text[i] >= '0' && text[i] <= '9') {
      packed = packed * 10 + static_cast<std::uint64_t>(text[i] - '0');
    } else {
      return false;
    }
  }
  return true;
}

std::string UnpackDateTime(std::uint64_t packed) {
  std::string text(kDateTimeShape);
  // Digits are filled from the last one back, so a number with fewer than 14 digits comes back
  // with its leading zeros.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (kDateTimeShape[i] != 'd') continue;
    text[i] = static_cast<char>('0' + packed % 10);
    packed /= 10;
  }
  return text;
}

std::uint64_t ZigZag(std::int64_t v) {
  // Example: 0 becomes 0, -1 becomes 1, 1 becomes 2, -2 becomes 3, so small negative numbers also
  // fit in one varint byte.
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

std::int64_t UnZigZag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

std::uint64_t ReadVarint(const std::uint8_t*& p) {
  std::uint64_t v = 0;
  // Seven bits per byte, lowest first; a clear top bit ends the number, and p is left just past
  // it, which is how Get skips values.
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = *p++;
    v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
  }
}

}  // namespace

RowStore::RowStore(int columns) : columns_(columns), dictionaries_(columns) {}

RowStore::Block& RowStore::Current() {
  // A new block starts only at the first value of a row whose number is a multiple of 1024, so a
  // row never spans two blocks.
  if (nextColumn_ == 0 && rows_ % kRowsPerBlock == 0) {
    blocks_.emplace_back();
    blocks_.back().starts.reserve(kRowsPerBlock);
  }
  Block& block = blocks_.back();
  if (nextColumn_ == 0) block.starts.push_back(static_cast<std::uint32_t>(block.bytes.size()));
  return block;
}

void RowStore::PutTag(std::uint8_t tag) {
  Current().bytes.push_back(tag);
  ++nextColumn_;
}

void RowStore::PutVarint(std::uint64_t v) {
  // Writes to the last block, so it must follow PutTag, which makes sure that block exists.
  auto& bytes = blocks_.back().bytes;
  while (v >= 0x80) {
    bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes.push_back(static_cast<std::uint8_t>(v));
}

void RowStore::AddNull() { PutTag(kNull); }

void RowStore::AddInteger(std::int64_t v) {
  PutTag(kInteger);
  PutVarint(ZigZag(v));
}

void RowStore::AddReal(double v) {
  PutTag(kReal);
  std::uint8_t raw[sizeof v];
  std::memcpy(raw, &v, sizeof v);
  auto& bytes = blocks_.back().bytes;
  bytes.insert(bytes.end(), raw, raw + sizeof raw);
}

bool RowStore::AddFromDictionary(std::string_view v) {
  Dictionary& d = dictionaries_[static_cast<std::size_t>(nextColumn_)];
  if (d.closed || v.size() > kDictionaryTextMax) return false;
  auto found = d.index.find(v);
  const bool full = d.texts.size() >= kDictionaryEntriesMax;
  if (found == d.index.end()) {
    if (full) {
      // Once the dictionary is full it closes for good after 4096 misses if misses also exceed
      // three times the hits: with 1000 hits it closes at the 4096th miss, with 1500 only at the
      // 4501st.
      if (++d.missesWhenFull >= kDictionaryEntriesMax && d.missesWhenFull > 3 * d.hitsWhenFull)
        d.closed = true;
      return false;
    }
    const auto id = static_cast<std::uint32_t>(d.texts.size());
    found = d.index.emplace(d.texts.emplace_back(v), id).first;
  } else if (full) {
    ++d.hitsWhenFull;
  }
  PutTag(kTextRef);
  PutVarint(found->second);
  return true;
}

void RowStore::AddText(std::string_view v) {
  std::uint64_t packed = 0;
  if (PackDateTime(v, packed)) {
    PutTag(kDateTime);
    PutVarint(packed);
    return;
  }
  if (AddFromDictionary(v)) return;
  PutTag(kText);
  PutVarint(v.size());
  auto& bytes = blocks_.back().bytes;
  bytes.insert(bytes.end(), v.begin(), v.end());
}

void RowStore::EndRow() {
  if (nextColumn_ != columns_) throw Error("Row with a wrong number of values");
  nextColumn_ = 0;
  ++rows_;
  // The block takes no more rows, so its spare capacity is given back.
  if (rows_ % kRowsPerBlock == 0) blocks_.back().bytes.shrink_to_fit();
}

Value RowStore::Get(std::int64_t row, int column) const {
  const Block& block = blocks_[static_cast<std::size_t>(row / kRowsPerBlock)];
  const std::uint8_t* p = block.bytes.data() + block.starts[static_cast<std::size_t>(row % kRowsPerBlock)];
  for (int c = 0;; ++c) {
    const std::uint8_t tag = *p++;
    if (c == column) {
      switch (tag) {
        case kNull:
          return Value();
        case kInteger:
          return Value(UnZigZag(ReadVarint(p)));
        case kReal: {
          double v;
          std::memcpy(&v, p, sizeof v);
          return Value(v);
        }
        case kText: {
          const auto size = ReadVarint(p);
          return Value(std::string(reinterpret_cast<const char*>(p), size));
        }
        case kTextRef:
          return Value(dictionaries_[static_cast<std::size_t>(column)].texts[ReadVarint(p)]);
        case kDateTime:
          return Value(UnpackDateTime(ReadVarint(p)));
      }
      return Value();
    }
    // Skip the value.
    switch (tag) {
      case kInteger:
      case kTextRef:
      case kDateTime:
        ReadVarint(p);
        break;
      case kReal:
        p += sizeof(double);
        break;
      case kText:
        // The length varint is read first, then the text bytes it counts are skipped.
        p += ReadVarint(p);
        break;
      default:
        break;
    }
  }
}

}  // namespace orvo::db
