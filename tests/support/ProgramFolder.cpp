/*
 * Makes throwaway folders for tests. TempDir creates a unique folder and removes it when
 * destroyed. ProgramFolder fills one with the data files and points ORVO_PROGRAM_DIR at it for its
 * lifetime, then restores the earlier value. The three folder functions return paths fixed at
 * build time.
 */
#include "tests/support/ProgramFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/IniFile.h"

namespace orvo::test {

fs::path SourceDataDir() { return ORVO_SOURCE_DATA_DIR; }
fs::path BuildProgramDir() { return ORVO_BUILD_PROGRAM_DIR; }
fs::path SchemaDir() { return ORVO_SCHEMA_DIR; }

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "orvo-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so the buffer must be writable; the completed name then
  // becomes the path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code form keeps the destructor from throwing when removal fails.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::WriteFile(const fs::path& rel, const std::string& content) const {
  const fs::path p = path_ / rel;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string TempDir::ReadFile(const fs::path& rel) const {
  std::ifstream in(path_ / rel, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ProgramFolder::ProgramFolder() {
  const fs::path data = SourceDataDir();
  for (const auto& entry : fs::directory_iterator(data)) {
    const auto name = entry.path().filename().string();
    // These two are build inputs rather than installed files, so they are not copied.
    if (name == "CMakeLists.txt" || name == "schema.sql.in") continue;
    fs::copy(entry.path(), Path() / name, fs::copy_options::recursive);
  }
  // The earlier value is kept so the destructor can put it back, or unset the variable if there
  // was none.
  if (const char* prev = std::getenv("ORVO_PROGRAM_DIR")) {
    previous_ = prev;
    hadPrevious_ = true;
  }
  setenv("ORVO_PROGRAM_DIR", Path().c_str(), 1);
}

ProgramFolder::~ProgramFolder() {
  if (hadPrevious_)
    setenv("ORVO_PROGRAM_DIR", previous_.c_str(), 1);
  else
    unsetenv("ORVO_PROGRAM_DIR");
}

void ProgramFolder::CopyBinaries() const {
  for (const auto& entry : fs::directory_iterator(BuildProgramDir())) {
    const auto name = entry.path().filename().string();
    // rfind at position 0 tests for a prefix, so every file whose name starts with lib is copied
    // as well.
    if (name == "OrvoManage" || name == "orvo-cli" || name.rfind("lib", 0) == 0)
      fs::copy(entry.path(), Path() / name, fs::copy_options::overwrite_existing);
  }
}

void ProgramFolder::MapPort(int port, const std::string& device) const {
  IniFile(Path() / "HComm.ini").WriteString("ports", std::to_string(port), device);
}

}  // namespace orvo::test
