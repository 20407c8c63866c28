#include "common/IniFile.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "common/SafeFile.h"

namespace orvo {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Windows strips one pair of matching quotes around a value.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

enum class FileState { Missing, Read, Unreadable };

// The file's whole content. A file that is not there (nor the folder it
// would lie in) is missing; anything else that keeps its bytes from us is
// unreadable, with the reason in `error`.
FileState ReadWholeFile(const std::filesystem::path& path, std::string& text, int& error) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return error == ENOENT || error == ENOTDIR ? FileState::Missing : FileState::Unreadable;
  }
  FileState state = FileState::Read;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errno;
    state = FileState::Unreadable;
  } else if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    state = FileState::Unreadable;
  } else {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        error = errno;
        state = FileState::Unreadable;
        break;
      }
    }
  }
  ::close(fd);
  return state;
}

}  // namespace

void CheckSettingsFiles(const std::filesystem::path& programDir) {
  for (const char* name : {"Orvo.ini", "QXData.ini", "HComm.ini", "Print.ini"})
    IniFile(programDir / name).CheckReadable();
}

bool ParseDecimal(std::string_view text, std::int64_t& out) {
  text = Trim(text);
  // One sign at most: from_chars takes a '-' of its own, so none may follow
  // the '+'.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

IniFile::IniFile(std::filesystem::path path, Unreadable unreadable)
    : path_(std::move(path)), unreadable_(unreadable) {}

void IniFile::Reload() const {
  // The content itself tells whether the file changed: a time stamp and a
  // size would miss a change of equal size within the file system's clock
  // tick. Settings files are small, so reading one costs no more than the
  // status calls would.
  std::string text;
  int error = 0;
  FileState state = ReadWholeFile(path_, text, error);
  if (state == FileState::Unreadable) {
    // Taken as empty, it would give the defaults (another database, the
    // installed key), and the next write would replace every setting.
    if (unreadable_ == Unreadable::Fails) {
      loaded_ = false;
      throw SettingsFileError(path_, std::strerror(error));
    }
    state = FileState::Missing;
  }
  const bool exists = state == FileState::Read;
  if (loaded_ && exists == loadedExists_ && text == loadedText_) return;

  lines_.clear();
  crlf_ = false;
  bom_ = false;
  loaded_ = true;
  loadedExists_ = exists;
  loadedText_ = text;
  if (!exists) return;
  bom_ = text.rfind(kByteOrderMark, 0) == 0;
  if (bom_) text.erase(0, kByteOrderMark.size());

  std::string section;
  std::istringstream stream(text);
  for (std::string raw; std::getline(stream, raw);) {
    Line line;
    line.crlf = !raw.empty() && raw.back() == '\r';
    if (line.crlf) raw.pop_back();
    if (lines_.empty()) crlf_ = line.crlf;
    line.text = raw;
    const std::string_view t = Trim(raw);
    if (!t.empty() && t.front() == '[') {
      const auto close = t.find(']');
      section = std::string(Trim(t.substr(1, close == std::string_view::npos ? t.npos : close - 1)));
      line.isHeader = true;
    } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
      const auto eq = t.find('=');
      if (eq != std::string_view::npos) {
        line.key = std::string(Trim(t.substr(0, eq)));
        line.value = std::string(Unquote(Trim(t.substr(eq + 1))));
      }
    }
    line.section = section;
    lines_.push_back(std::move(line));
  }
}

const IniFile::Line* IniFile::Find(std::string_view section, std::string_view key) const {
  Reload();
  for (const Line& line : lines_) {
    if (!line.isHeader && !line.key.empty() && SameName(line.section, section) &&
        SameName(line.key, key))
      return &line;
  }
  return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const Line* line = Find(section, key);
  return line ? line->value : std::string(defaultValue);
}

std::int64_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int64_t defaultValue) const {
  const Line* line = Find(section, key);
  std::int64_t value = defaultValue;
  if (line && ParseDecimal(line->value, value)) return value;
  return defaultValue;
}

void IniFile::CheckReadable() const { Reload(); }

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return Find(section, key) != nullptr;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // The change goes into what is on disk now, under the lock: another
  // process's write between our read and our rename would otherwise be lost.
  const FileWriteLock lock(path_);
  Reload();
  const std::string entry = std::string(key) + "=" + std::string(value);
  std::size_t insertAt = lines_.size();
  bool sectionFound = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    Line& line = lines_[i];
    if (!SameName(line.section, section)) continue;
    if (line.isHeader) {
      sectionFound = true;
      insertAt = i + 1;
      continue;
    }
    if (!line.key.empty() && SameName(line.key, key)) {
      // The line keeps all before its value as the file had it: its
      // indentation, the key's spelling and the blanks around "=". (A line
      // cut down to its key could start the file with what then reads as a
      // byte-order mark.)
      const std::size_t eq = line.text.find('=');
      const std::size_t start = line.text.find_first_not_of(" \t", eq + 1);
      line.text = line.text.substr(0, start == std::string::npos ? line.text.size() : start) + std::string(value);
      line.value = std::string(value);
      Save();
      return;
    }
    // New keys go after the last non-blank line of their section.
    if (sectionFound && !Trim(line.text).empty()) insertAt = i + 1;
  }
  Line added;
  added.text = entry;
  added.crlf = crlf_;  // new lines break as the file's first line does
  added.section = std::string(section);
  added.key = std::string(key);
  added.value = std::string(value);
  if (!sectionFound) {
    Line header;
    header.text = "[" + std::string(section) + "]";
    header.section = std::string(section);
    header.isHeader = true;
    header.crlf = crlf_;
    lines_.push_back(header);
    lines_.push_back(added);
  } else {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), added);
  }
  Save();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::Save() const {
  std::string text;
  if (bom_) text += kByteOrderMark;
  for (const Line& line : lines_) text += line.text + (line.crlf ? "\r\n" : "\n");
  loaded_ = false;  // whatever happens, the next read looks at the disk
  ReplaceFileContents(path_, text);
  Reload();  // parse what is now on disk
}

}  // namespace orvo
