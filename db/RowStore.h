#pragma once
// The rows a query has fetched, kept compactly so that a list of a million
// rows fits in little memory once the operator has scrolled through it:
// values are packed one after another (integers as variable-length numbers,
// short texts that repeat in a column as a number into that column's
// dictionary, date-times 'yyyy-MM-dd HH:mm:ss' as a number of their digits),
// rows in blocks so that no single buffer grows huge.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/Database.h"

namespace orvo::db {

class RowStore {
 public:
  explicit RowStore(int columns);

  // A row is added value by value, exactly one value per column, then ended.
  void AddNull();
  void AddInteger(std::int64_t v);
  void AddReal(double v);
  void AddText(std::string_view v);
  void EndRow();

  std::int64_t Size() const { return rows_; }
  Value Get(std::int64_t row, int column) const;

 private:
  struct Block {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> starts;  // where each row begins in bytes
  };
  struct Dictionary {
    std::deque<std::string> texts;  // stable addresses for the index's keys
    std::unordered_map<std::string_view, std::uint32_t> index;
    // Once full: how it fares; a column of mostly new texts stops looking.
    std::uint32_t hitsWhenFull = 0;
    std::uint32_t missesWhenFull = 0;
    bool closed = false;
  };

  bool AddFromDictionary(std::string_view v);

  void PutTag(std::uint8_t tag);
  void PutVarint(std::uint64_t v);
  Block& Current();

  int columns_;
  int nextColumn_ = 0;
  std::int64_t rows_ = 0;
  std::vector<Block> blocks_;
  std::vector<Dictionary> dictionaries_;  // one per column
};

}  // namespace orvo::db
