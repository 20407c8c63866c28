#pragma once
// The hold on the program folder's exchange files. The lock hands every
// downloaded block over through xml/x5.xml and xml/x12.xml, and a download
// keeps its working rows under the folder's own name (the working table's
// station) and moves its lock's remembered number: two lock
// operations from one folder, in two processes (the window program and a
// nightly orvo-cli) or on two ports, would read each other's blocks and
// remember each other's numbers. So one lock operation per folder at a
// time: the operation holds an exclusive lock on the xml folder (flock,
// released by the kernel when the process ends, however it ends) from
// before it changes anything until it is done.

#include <filesystem>
#include <stdexcept>

namespace orvo {

// Another process holds the folder for a lock operation of its own.
class TLockInUse : public std::runtime_error {
 public:
  explicit TLockInUse(const std::filesystem::path& folder);
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

class TFolderHold {
 public:
  // Takes the folder's lock without waiting; throws TLockInUse when another
  // process holds it, std::runtime_error naming the folder when it cannot
  // be opened at all.
  TFolderHold();
  ~TFolderHold();
  TFolderHold(const TFolderHold&) = delete;
  TFolderHold& operator=(const TFolderHold&) = delete;

  // The folder whose lock an operation takes: xml/ of the program folder,
  // or the program folder itself where it has none.
  static std::filesystem::path Folder();

 private:
  int fd_ = -1;
};

}  // namespace orvo
