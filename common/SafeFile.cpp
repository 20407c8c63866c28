#include "common/SafeFile.h"

#include <cerrno>
#include <cstdio>  // renameat2
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, int error) {
  throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
}

// The process's umask, without changing it (umask() can only be read by
// setting it, which would race with other threads creating files).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// A new file beside `file` under a name no other writer uses, created
// exclusively: O_EXCL fails on any existing name, a symbolic link included,
// so a planted link is never followed.
int CreateTemporary(const std::filesystem::path& file, std::filesystem::path& temp) {
  static thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = file;
    temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(random() % 1000000000);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) Fail(file, errno);
  }
  Fail(file, EEXIST);
}

void WriteAll(int fd, std::string_view content, const std::filesystem::path& file) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(file, n < 0 ? errno : EIO);
    content.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Puts the new file in the old one's place. A file that need not survive a
// power cut trades places with the old one in one atomic step, and the old
// one, now under the temporary name, is removed: ext4 allocates and starts
// writing out a file renamed over another (so that a power cut leaves the
// old or the new one), which costs a millisecond each time, where a
// download rewrites its exchange file for every block. Where there is no
// file to trade with, or the filesystem cannot trade, a rename does it.
void SwapIn(const std::filesystem::path& temp, const std::filesystem::path& file) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(temp.c_str());
    return;
  }
  if (errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) Fail(file, errno);
  if (::rename(temp.c_str(), file.c_str()) != 0) Fail(file, errno);
}

}  // namespace

void ReplaceFileContents(const std::filesystem::path& file, std::string_view content, Flush flush) {
  std::filesystem::path temp;
  Descriptor out(CreateTemporary(file, temp));
  try {
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0) {
      // The owner first: changing it may clear set-id bits that the mode
      // then restores. A process that may not give the file away keeps
      // its own ownership; the mode is kept all the same.
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(out.Get(), old.st_uid, old.st_gid);
      }
      if (::fchmod(out.Get(), old.st_mode & 07777) != 0) Fail(file, errno);
    } else if (errno == ENOENT) {
      if (::fchmod(out.Get(), 0666 & ~CurrentUmask()) != 0) Fail(file, errno);
    } else {
      Fail(file, errno);
    }
    WriteAll(out.Get(), content, file);
    if (flush == Flush::Yes && ::fsync(out.Get()) != 0) Fail(file, errno);
    if (out.Close() != 0) Fail(file, errno);
    if (flush == Flush::No) {
      SwapIn(temp, file);
    } else if (::rename(temp.c_str(), file.c_str()) != 0) {
      Fail(file, errno);
    }
  } catch (...) {
    out.Close();
    ::unlink(temp.c_str());
    throw;
  }
  if (flush == Flush::No) return;
  // The rename itself reaches the disk with the folder.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0 || ::fsync(dir.Get()) != 0) Fail(file, errno);
}

FileWriteLock::FileWriteLock(const std::filesystem::path& file) {
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  // Not exclusive: every writer opens the same lock file; but never through
  // a planted link.
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0 && errno == EACCES) fd_ = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) Fail(file, errno);
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      Fail(file, error);
    }
  }
}

FileWriteLock::~FileWriteLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace orvo
