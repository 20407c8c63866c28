#pragma once
// Writing a file so that a crash, a power cut or another writer never leaves
// it half written or lost, and a symbolic link planted beside it never sends
// the bytes elsewhere. Standard library and POSIX only: both sides of the
// device boundary use it.

#include <filesystem>
#include <string_view>

namespace orvo {

// Makes `content` the file's content: written into a new temporary file of
// a name of its own beside it (created exclusively, never through a link),
// flushed to the disk, then renamed over the file, and the folder flushed,
// so that after a power cut the file is either the old or the new one
// (Flush::No leaves out the flushing, for a file that is worth nothing
// after a power cut, such as the exchange files: a power cut may leave it
// empty; a crash of the program always leaves the old or the new one). An
// existing file keeps its mode and, as far as the process may, its owner and
// group; a new one gets the mode a plain create would give. Throws
// std::runtime_error naming the file and the reason.
enum class Flush { Yes, No };
void ReplaceFileContents(const std::filesystem::path& file, std::string_view content, Flush flush = Flush::Yes);

// An exclusive flock on the lock file `file` + ".lock" while the object
// lives: read-modify-write cycles of several processes on one file take
// turns. The lock file is left in place (removing it would let two writers
// lock two different files). Throws std::runtime_error when the lock file
// cannot be opened.
class FileWriteLock {
 public:
  explicit FileWriteLock(const std::filesystem::path& file);
  ~FileWriteLock();
  FileWriteLock(const FileWriteLock&) = delete;
  FileWriteLock& operator=(const FileWriteLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace orvo
