#include "tests/fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace orvo::fuzz {
namespace fs = std::filesystem;

void Fail(const char* file, int line, const char* condition, const std::string& what) {
  std::fprintf(stderr, "\n%s:%d: broken promise: %s\n  %s\n", file, line, condition, what.c_str());
  std::fflush(stderr);
  std::abort();
}

const std::string& InstalledFile(const fs::path& relative) {
  static std::map<fs::path, std::string> files;
  const auto known = files.find(relative);
  if (known != files.end()) return known->second;
  const fs::path path = fs::path(ORVO_SOURCE_DATA_DIR) / relative;
  if (!fs::is_regular_file(path)) throw std::runtime_error("no installed file " + path.string());
  return files.emplace(relative, ReadWholeFile(path)).first->second;
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWholeFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

namespace {

fs::path MakeProgramFolder() {
  // In memory where the system has such a folder: the targets write files
  // on every run, and a disk makes them several times slower.
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                            ? fs::path("/dev/shm")
                            : fs::temp_directory_path();
  std::string pattern = (base / "orvo-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  const fs::path dir = pattern;
  fs::create_directories(dir / "xml");
  for (const char* name : {"xml/x5.xml", "xml/x12.xml"}) WriteWholeFile(dir / name, InstalledFile(name));
  // Every wait 0: the fuzz transport does not sleep anyway, but a folder
  // without the file would give the defaults, which tell nothing here.
  std::string waits = "[info]\n";
  for (const char* key : {"s_wokeUp", "s_readReg", "s_deleteReg", "s_clearReg", "s_readRecord",
                          "s_deleteRecord", "s_setDateTime", "s_readDateTime", "s_readUserInfo",
                          "s_setPeriod", "s_readPeriod", "s_regFinger1", "s_regFinger2",
                          "s_regFinger3"})
    waits += std::string(key) + "=0\n";
  // Fixed waits: the checks model one send and one read per attempt, as a
  // fixed link makes them.
  waits += "[timing]\npaced=0\n";
  WriteWholeFile(dir / "QXData.ini", waits);
  setenv("ORVO_PROGRAM_DIR", dir.c_str(), 1);
  return dir;
}

fs::path* folder = nullptr;

void RemoveProgramFolder() {
  if (!folder) return;
  std::error_code ec;
  fs::remove_all(*folder, ec);
}

}  // namespace

const fs::path& ProgramFolder() {
  if (!folder) {
    folder = new fs::path(MakeProgramFolder());
    std::atexit(RemoveProgramFolder);
  }
  return *folder;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  char buf[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

}  // namespace orvo::fuzz
