#pragma once
// Test helpers: a temporary folder, and a fresh program folder holding the
// installed files, that the code under test takes as its program folder.

#include <filesystem>
#include <string>

namespace orvo::test {

namespace fs = std::filesystem;

// The source tree's data/ folder and the build's program folder (bin/).
fs::path SourceDataDir();
fs::path BuildProgramDir();
// The build's folder of the two schemas made from data/schema.sql.in:
// schema.sql, the file's, and schema-server.sql, the server's.
fs::path SchemaDir();

// A folder under the system's temporary folder, removed with everything in
// it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& Path() const { return path_; }
  fs::path operator/(const fs::path& rel) const { return path_ / rel; }

  void WriteFile(const fs::path& rel, const std::string& content) const;
  std::string ReadFile(const fs::path& rel) const;

 private:
  fs::path path_;
};

// A temporary program folder with every installed file of data/ (settings
// files, language files, exchange files, templates), but no database. While
// it lives, ORVO_PROGRAM_DIR points the code of this process at it.
class ProgramFolder : public TempDir {
 public:
  ProgramFolder();
  ~ProgramFolder();

  // Copies the program and its libraries from the build, for tests that run
  // the program as a subprocess.
  void CopyBinaries() const;

  // Points port number N at a device in HComm.ini.
  void MapPort(int port, const std::string& device) const;

 private:
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace orvo::test
