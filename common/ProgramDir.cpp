#include "common/ProgramDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvo {
namespace fs = std::filesystem;

namespace {

// The files a new site starts from, as the install folder holds them.
constexpr std::array kPristineFiles{"QXData.ini", "HComm.ini", "Print.ini", "Orvo_Data.mdb"};
// The exchange files the lock's library writes into and cannot make: every
// site needs them, also one begun with an Orvo.ini of its own (a PC of a
// site on a server), which gets no other pristine file.
constexpr std::array kExchangeFiles{"xml/x5.xml", "xml/x12.xml"};

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

fs::path ExecutableDir() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

fs::path UserDataHome() {
  if (const char* data = Variable("XDG_DATA_HOME"); data && fs::path(data).is_absolute()) return data;
  const char* home = Variable("HOME");
  return fs::path(home ? home : "/") / ".local" / "share";
}

bool WritesBesideTheProgram(const fs::path& install) {
  std::error_code ec;
  const fs::path config = install / "Orvo.ini";
  if (fs::exists(config, ec) && ::access(config.c_str(), W_OK) == 0) return true;
  return !fs::exists(install / kPackagedMarker, ec);
}

fs::perms FreshFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
}

[[noreturn]] void Fail(const fs::path& site, const std::string& reason) {
  throw std::runtime_error("The site folder " + site.string() + " cannot be made: " + reason);
}

}  // namespace

fs::path InstallDir() {
  if (const char* dir = Variable("ORVO_PROGRAM_DIR")) return dir;
  return ExecutableDir();
}

fs::path SiteDir() {
  if (const char* home = Variable("ORVO_HOME")) return home;
  if (const char* dir = Variable("ORVO_PROGRAM_DIR")) return dir;
  // Where the program lies and what it is do not change while it runs.
  static const fs::path found = [] {
    const fs::path install = ExecutableDir();
    return WritesBesideTheProgram(install) ? install : UserDataHome() / "OrvoManage";
  }();
  return found;
}

namespace {

// A file of the install folder into the site where the site lacks it.
void CopyPristineFile(const fs::path& install, const fs::path& site, const char* file) {
  std::error_code ec;
  const fs::path from = install / file;
  if (!fs::exists(from, ec)) return;
  // skip_existing: a file another process put there meanwhile stays.
  if (!fs::copy_file(from, site / file, fs::copy_options::skip_existing, ec)) {
    if (ec) Fail(site, std::string(file) + ": " + ec.message());
    return;
  }
  // The copy is the user's own new file, made as a new file is: with the
  // mode the user's umask gives (a group's shared site folder wants the
  // group to write), not the install folder's read-only one.
  fs::permissions(site / file, FreshFileMode(), ec);
}

}  // namespace

void PrepareSiteDir() {
  const fs::path install = InstallDir();
  const fs::path site = SiteDir();
  std::error_code ec;
  if (fs::equivalent(install, site, ec)) return;
  fs::create_directories(site / "xml", ec);
  if (ec) Fail(site, ec.message());
  for (const char* file : kExchangeFiles) CopyPristineFile(install, site, file);
  if (fs::exists(site / "Orvo.ini", ec) || fs::exists(site / "Orvo_Data.mdb", ec)) return;
  for (const char* file : kPristineFiles) CopyPristineFile(install, site, file);
}

}  // namespace orvo
