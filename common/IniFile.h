#pragma once
// INI files with the rules of Windows profile files, which every settings
// file of the system follows (Orvo.ini, QXData.ini, Print.ini, HComm.ini and
// the language files):
//   - sections and keys match without regard to ASCII letter case;
//   - a missing file, section or key reads as the caller's default, and so
//     does an integer value that is not a decimal number;
//   - a file that exists but cannot be read (no right to read it, a folder
//     in its place, a read error) is no empty file: reads and writes throw
//     SettingsFileError naming it, and it is never written;
//   - every write goes to disk at once; the first write creates the file;
//     the file keeps its mode and owner; a write replaces the file whole
//     (old or new after a crash or a power cut), and the read-modify-write
//     of a write holds a lock (the file's name + ".lock") so that writers in
//     other processes keep each other's keys;
//     lines the write does not touch (comments, other keys) stay as they are,
//     line breaks (LF or CR LF) and a byte-order mark included;
//   - texts are UTF-8 (a leading byte-order mark is skipped).
// Every read looks at the file's content on disk and parses it again when it
// changed, so a write through another object or an edit by hand is seen by
// the next read, however soon it follows.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo {

// A settings file that exists but cannot be read. The message names the file
// and the reason, on one line.
class SettingsFileError : public std::runtime_error {
 public:
  SettingsFileError(const std::filesystem::path& file, const std::string& reason)
      : std::runtime_error("the settings file " + file.string() + " cannot be read: " + reason),
        file_(file),
        reason_(reason) {}
  const std::filesystem::path& File() const { return file_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::filesystem::path file_;
  std::string reason_;
};

class IniFile {
 public:
  // What a file that exists but cannot be read means: an error (the
  // settings files), or a missing file (the language files, whose every
  // lookup then misses).
  enum class Unreadable { Fails, ReadsAsMissing };

  explicit IniFile(std::filesystem::path path, Unreadable unreadable = Unreadable::Fails);

  const std::filesystem::path& Path() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // The value as a signed decimal integer (surrounding blanks allowed);
  // anything else gives the default.
  std::int64_t ReadInteger(std::string_view section, std::string_view key,
                           std::int64_t defaultValue) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  // Throws SettingsFileError when the file exists but cannot be read.
  void CheckReadable() const;

  // Throws std::runtime_error naming the file when it cannot be written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);

 private:
  struct Line {
    std::string text;     // the line as it stands in the file, without its line break
    bool crlf = false;    // its line break is CR LF (else LF)
    std::string section;  // section it belongs to ("" before the first header)
    std::string key;      // key, or empty for headers, comments and blank lines
    std::string value;
    bool isHeader = false;
  };

  void Reload() const;
  const Line* Find(std::string_view section, std::string_view key) const;
  void Save() const;

  std::filesystem::path path_;
  Unreadable unreadable_;
  mutable std::vector<Line> lines_;
  mutable bool crlf_ = false;  // the line break of the first line, for new lines
  mutable bool bom_ = false;   // the file starts with a byte-order mark, kept by a write
  mutable std::string loadedText_;  // the file's content when lines_ was parsed
  mutable bool loadedExists_ = false;
  mutable bool loaded_ = false;
};

// Throws SettingsFileError for the first of the program's settings files in
// its folder (Orvo.ini, QXData.ini, HComm.ini, Print.ini) that exists but
// cannot be read; missing ones are fine.
void CheckSettingsFiles(const std::filesystem::path& programDir);

// Decimal integer parsing shared by the settings readers: optional blanks,
// optional sign, digits, optional blanks; nothing else.
bool ParseDecimal(std::string_view text, std::int64_t& out);

}  // namespace orvo
