#pragma once
// The master side of a fresh pseudo-terminal, held by a test; the code
// under test opens the slave by its path.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::test {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return slavePath_; }

  void WriteMaster(const std::vector<std::uint8_t>& bytes) const;
  // Up to n bytes, waiting at most `limit` in all.
  std::vector<std::uint8_t> ReadMaster(std::size_t n, std::chrono::milliseconds limit) const;
  void CloseMaster();

 private:
  int master_ = -1;
  std::string slavePath_;
};

}  // namespace orvo::test
