#pragma once
// The simulator's end of the serial line: a pseudo-terminal whose slave side
// the program under test opens as its serial port.

#include <string>

namespace orvo::locksim {

class PseudoTerminal {
 public:
  // Opens the pair and puts the slave side in raw mode, so the terminal
  // rewrites no byte in either direction. Throws std::runtime_error.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int MasterFd() const { return master_; }
  // The speed the program set on its end counts on this one as well.
  int SlaveFd() const { return slave_; }
  const std::string& SlavePath() const { return slavePath_; }

 private:
  void Open();

  int master_ = -1;
  // Held open for the whole run: without it the master reads an error each
  // time the program under test closes its port.
  int slave_ = -1;
  std::string slavePath_;
};

// A symlink to the terminal for the simulator's lifetime. An old symlink at
// the path is replaced; anything else there is an error and left alone.
class TerminalLink {
 public:
  TerminalLink(std::string linkPath, std::string target);
  ~TerminalLink();
  TerminalLink(const TerminalLink&) = delete;
  TerminalLink& operator=(const TerminalLink&) = delete;

 private:
  std::string link_;
  std::string target_;
};

}  // namespace orvo::locksim
