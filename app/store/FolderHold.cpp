#include "app/store/FolderHold.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

#include "common/ExchangeFile.h"
#include "common/ProgramDir.h"

namespace orvo {

TLockInUse::TLockInUse(const std::filesystem::path& folder)
    : std::runtime_error(folder.string() +
                         " is in use by another lock operation (OrvoManage or orvo-cli on this program folder)"),
      folder_(folder) {}

std::filesystem::path TFolderHold::Folder() {
  const std::filesystem::path xml = ExchangeFilePath("").parent_path();
  // Made here when missing, so that every process of the folder locks the
  // same one whether or not a download has made it yet.
  std::error_code ec;
  std::filesystem::create_directories(xml, ec);
  return std::filesystem::is_directory(xml, ec) ? xml : SiteDir();
}

TFolderHold::TFolderHold() {
  const std::filesystem::path folder = Folder();
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    throw std::runtime_error("the folder " + folder.string() + " cannot be opened: " + std::strerror(errno));
  }
  int result = 0;
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) throw TLockInUse(folder);
    throw std::runtime_error("the folder " + folder.string() + " cannot be locked: " + std::strerror(error));
  }
}

TFolderHold::~TFolderHold() {
  if (fd_ >= 0) ::close(fd_);  // ends the flock
}

}  // namespace orvo
