#pragma once
// How far a download that reads the lock block by block (records, users)
// has come: told after each block, and once more when the records' backup
// begins.

#include <cstdint>
#include <functional>

namespace orvo {

struct TBlockProgress {
  int stored = 0;          // rows stored so far
  std::int32_t next = 0;   // where the next request starts
  bool last = false;       // no further block follows
  bool backingUp = false;  // the blocks are read; the records' backup begins
};
using TBlockProgressProc = std::function<void(const TBlockProgress&)>;

}  // namespace orvo
