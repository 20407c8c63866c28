#pragma once
// The program folder: every file the system reads or writes lies beside the
// running executable (not beside a library). Tests point a process at a
// folder of their own with the environment variable ORVO_PROGRAM_DIR.

#include <filesystem>

namespace orvo {

std::filesystem::path ProgramDir();

}  // namespace orvo
