/*
 * Opens a pseudo-terminal pair and keeps both ends, with the slave end in raw mode and the master
 * end non-blocking. TerminalLink puts a symlink to the slave's path in place for as long as it
 * lives. If Open throws part way, the constructor closes what Open got, since no destructor runs
 * for an object whose constructor failed.
 */
#include "tools/locksim/PseudoTerminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace orvo::locksim {
namespace {

// errno is read when this runs, so it must be called straight after the call that failed.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  try {
    Open();
  } catch (...) {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    throw;
  }
}

void PseudoTerminal::Open() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) Fail("cannot open a pseudo-terminal");
  // The slave end cannot be opened until the master has been granted and unlocked.
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("cannot unlock the pseudo-terminal");
  char name[256];
  if (ptsname_r(master_, name, sizeof name) != 0) Fail("cannot name the pseudo-terminal");
  slavePath_ = name;

  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) Fail("cannot open " + slavePath_);
  termios tio{};
  if (tcgetattr(slave_, &tio) != 0) Fail("cannot read the settings of " + slavePath_);
  // Raw mode turns off echo, line editing and byte translation, so frame bytes such as 0xF6 pass
  // unchanged. CLOCAL ignores the modem lines and CREAD enables receiving.
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  if (tcsetattr(slave_, TCSANOW, &tio) != 0) Fail("cannot set raw mode on " + slavePath_);

  // Replies are written with a deadline, never blocking the loop.
  if (fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) Fail("cannot set up " + slavePath_);
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

TerminalLink::TerminalLink(std::string linkPath, std::string target)
    : link_(std::move(linkPath)), target_(std::move(target)) {
  struct stat st {};
  // lstat looks at the path itself, not where it points, so a dangling symlink still counts as a
  // symlink and is replaced.
  if (lstat(link_.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode))
      throw std::runtime_error(link_ + " exists and is not a symlink; it is left alone");
    if (unlink(link_.c_str()) != 0) Fail("cannot replace the symlink " + link_);
  }
  if (symlink(target_.c_str(), link_.c_str()) != 0) Fail("cannot make the symlink " + link_);
}

TerminalLink::~TerminalLink() {
  // Only our own link goes: another simulator may have taken the path since.
  char buf[4096];
  // readlink adds no terminator, so n gives the length. A failed read, or a target that differs,
  // leaves the path alone.
  const ssize_t n = readlink(link_.c_str(), buf, sizeof buf - 1);
  if (n >= 0 && std::string(buf, static_cast<std::size_t>(n)) == target_) unlink(link_.c_str());
}

}  // namespace orvo::locksim
