#pragma once
// The program's two folders, found by one rule for the program, orvo-cli,
// the tools and the report library.
//
// The install folder is the running executable's (not a library's): the
// program, its libraries and tools, the language files, the report
// templates, and the pristine settings files, exchange files and database
// that a new site starts from. The site folder holds what the system
// writes: Orvo.ini, QXData.ini, HComm.ini, Print.ini, the database, xml/
// and the protocol log. It is, first match wins:
//
//   1. ORVO_HOME, when set (orvo-cli and OrvoManage take --folder DIR for it);
//   2. ORVO_PROGRAM_DIR, when set: one folder that is both (the tests'
//      program folders);
//   3. the install folder, when it holds an Orvo.ini this process may
//      write, or when it is not a packaged install: the unpacked folder,
//      the folder cmake --install assembles and the build tree all write
//      beside the program, as they always did;
//   4. else (the Debian package's read-only folder, which says what it is
//      with the file PACKAGED and ships no Orvo.ini):
//      $XDG_DATA_HOME/OrvoManage, by default ~/.local/share/OrvoManage.

#include <filesystem>

namespace orvo {

// The file by which a packaged install folder says that it is one.
inline constexpr const char* kPackagedMarker = "PACKAGED";

std::filesystem::path InstallDir();
std::filesystem::path SiteDir();

// Makes the site folder ready when it is not the install folder: creates
// it, and when it holds no site yet (neither Orvo.ini nor the database)
// copies in the install folder's pristine settings files, exchange files
// and database, never over a file that exists. A site in use is left as it
// is. Throws std::runtime_error naming the folder and the reason when it
// cannot be made.
void PrepareSiteDir();

}  // namespace orvo
