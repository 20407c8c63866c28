#include "common/ProgramDir.h"

#include <cstdlib>
#include <system_error>

namespace orvo {

std::filesystem::path ProgramDir() {
  if (const char* dir = std::getenv("ORVO_PROGRAM_DIR"); dir && *dir) return dir;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

}  // namespace orvo
