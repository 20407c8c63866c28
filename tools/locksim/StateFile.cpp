/*
 * Reads and writes the lock's state as plain text: a settings file, its record log beside it, and
 * the FILE.new events a running lock takes in. Parsing goes line by line through LineReader, which
 * yields the non-blank, non-comment lines and counts every line for error messages, and Fields,
 * which splits one line on single spaces and range-checks numbers; any error throws StateError
 * naming the source and line. Formatting builds each whole file in a string, and
 * WriteFileAtomically puts it in place through a temporary file, fsync and rename. Load needs both
 * files, and Save writes only the parts flagged as changed.
 */
#include "tools/locksim/StateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace orvo::locksim {
namespace {

// CheckHeader compares the whole first line with this; the part up to and including the space
// tells an unknown version apart from a different file.
constexpr std::string_view kSettingsHeader = "orvo-locksim-state 1";
constexpr std::string_view kRecordsHeader = "orvo-locksim-records 1";

// Lines of a state file, skipping blank lines and comments.
class LineReader {
 public:
  // `source_` is held by reference, so the string passed must outlive the reader and every Fields
  // built on it.
  LineReader(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  bool Next(std::string_view& line) {
    while (pos_ < text_.size()) {
      const std::size_t nl = text_.find('\n', pos_);
      const std::size_t end = nl == std::string_view::npos ? text_.size() : nl;
      line = text_.substr(pos_, end - pos_);
      // With no final newline this moves past the end, which ends the loop at the next call.
      pos_ = end + 1;
      ++lineNo_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Only a '#' in the first column marks a comment, and a line holding just "\r" counts as
      // blank.
      if (!line.empty() && line[0] != '#') return true;
    }
    return false;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw StateError(source_ + ":" + std::to_string(lineNo_) + ": " + what);
  }

 private:
  std::string_view text_;
  const std::string& source_;
  std::size_t pos_ = 0;
  int lineNo_ = 0;
};

// The space-separated fields of one line.
class Fields {
 public:
  Fields(std::string_view line, const LineReader& reader) : rest_(line), reader_(reader) {}

  // Two spaces in a row, or a leading space, leave an empty word, which fails as missing.
  std::string_view Word(const char* what) {
    if (rest_.empty()) reader_.Fail(std::string("missing ") + what);
    const std::size_t sp = rest_.find(' ');
    const std::string_view w = rest_.substr(0, sp);
    rest_ = sp == std::string_view::npos ? std::string_view() : rest_.substr(sp + 1);
    if (w.empty()) reader_.Fail(std::string("missing ") + what);
    return w;
  }

  std::int64_t Number(const char* what, std::int64_t min, std::int64_t max) {
    const std::string_view w = Word(what);
    std::int64_t v = 0;
    // from_chars takes a leading '-' but no '+' or space; the end check rejects trailing text such
    // as "12x", and a value beyond int64 sets ec. Example: on "16" with range 1 to 15 the line
    // fails with "from 1 to 15, not "16"".
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size() || v < min || v > max)
      reader_.Fail(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max) + ", not \"" + std::string(w) + "\"");
    return v;
  }

  // Called once all fields of a line are taken, so an extra word is an error rather than ignored.
  void End() {
    if (!rest_.empty()) reader_.Fail("unexpected \"" + std::string(rest_) + "\" at the end of the line");
  }

 private:
  std::string_view rest_;
  const LineReader& reader_;
};

// The first line names the format and its version.
void CheckHeader(LineReader& lines, std::string_view header, const char* kind) {
  std::string_view line;
  // An empty file, or one of only blank and comment lines, fails as "not a ..." below.
  const bool any = lines.Next(line);
  if (any && line == header) return;
  // For the settings header this is "orvo-locksim-state "; a first line starting with it but
  // naming another version is reported as an unknown version.
  const std::string_view name = header.substr(0, header.find(' ') + 1);
  if (any && line.substr(0, name.size()) == name)
    lines.Fail("version " + std::string(line.substr(name.size())) + " of " + kind +
               " is not known; this simulator reads \"" + std::string(header) + "\"");
  lines.Fail(std::string("not ") + kind + ": the first line must read \"" + std::string(header) + "\"");
}

// Two digits at text[at], or -1.
int TwoDigits(std::string_view text, std::size_t at) {
  // Reads text[at+1] unchecked; both callers first check the string's size.
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

// "hh:mm:ss" into three bytes; nothing when it is not that shape.
bool ParseClock(std::string_view t, std::uint8_t* out) {
  // Only the shape is checked here, so "99:99:99" passes; ParseLockTime leaves the range to
  // ToLockTime and period lines to IsValidPeriodSet.
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
  for (int i = 0; i < 3; ++i) {
    const int v = TwoDigits(t, static_cast<std::size_t>(i) * 3);
    if (v < 0) return false;
    out[i] = static_cast<std::uint8_t>(v);
  }
  return true;
}

LockTime ParseLockTime(std::string_view date, std::string_view clock, const LineReader& reader) {
  std::uint8_t hms[3];
  // Each part becomes -1 when the size or a dash is wrong, so one test covers every bad shape.
  // Example: "2024-03-05" gives century 20, yy 24, month 3, day 5, year 2024.
  const int century = date.size() == 10 ? TwoDigits(date, 0) : -1;
  const int yy = date.size() == 10 ? TwoDigits(date, 2) : -1;
  const int month = date.size() == 10 && date[4] == '-' ? TwoDigits(date, 5) : -1;
  const int day = date.size() == 10 && date[7] == '-' ? TwoDigits(date, 8) : -1;
  if (century < 0 || yy < 0 || month < 0 || day < 0 || !ParseClock(clock, hms))
    reader.Fail("a time must read yyyy-mm-dd hh:mm:ss, not \"" + std::string(date) + " " +
                std::string(clock) + "\"");
  // Whether the date exists and lies in the lock's range is ToLockTime's decision; an empty result
  // fails the line.
  const auto t = ToLockTime({century * 100 + yy, month, day, hms[0], hms[1], hms[2], 0});
  if (!t)
    reader.Fail("\"" + std::string(date) + " " + std::string(clock) +
                "\" is not a date and time from 2000 to 2255");
  return *t;
}

void AppendNumber(std::string& out, std::int64_t v) {
  // 24 characters hold any int64 with its sign, which takes at most 20.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Meant for 0 to 99: 7 is written as "07".
void AppendTwo(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + v / 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

void AppendClock(std::string& out, const std::uint8_t* hms) {
  AppendTwo(out, hms[0]);
  out.push_back(':');
  AppendTwo(out, hms[1]);
  out.push_back(':');
  AppendTwo(out, hms[2]);
}

// Lower-case, high nibble first; ParseHex reads either case.
void AppendHex(std::string& out, const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
}

std::vector<std::uint8_t> ParseHex(std::string_view hex, const LineReader& reader) {
  // The length is checked first so every two-character window below lies inside the string.
  if (hex.size() != 2 * kFingerDataSize)
    reader.Fail("a fingerprint is \"-\" or " + std::to_string(2 * kFingerDataSize) + " hexadecimal digits");
  std::vector<std::uint8_t> out(kFingerDataSize);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, v, 16);
    if (ec != std::errc() || end != hex.data() + 2 * i + 2)
      reader.Fail("a fingerprint holds a character that is not hexadecimal");
    out[i] = static_cast<std::uint8_t>(v);
  }
  return out;
}

std::string ReadFileText(const std::filesystem::path& path) {
  // Binary mode keeps "\r" for LineReader to strip; a missing or unreadable file throws
  // StateError.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StateError("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return std::move(s).str();
}

// Writes beside the file and renames it into place.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
  // mkostemp replaces the six X's and creates the file in the same directory, so the rename stays
  // on one filesystem and replaces the old file in one step.
  std::string temp = path.string() + ".tmp-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot write beside " + path.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes also ends in an error, so the loop cannot spin.
    if (n <= 0) {
      const std::string why = std::strerror(errno);
      close(fd);
      unlink(temp.c_str());
      throw std::runtime_error("cannot write " + temp + ": " + why);
    }
    done += static_cast<std::size_t>(n);
  }
  // mkostemp makes the file private; a state file is an ordinary file.
  fchmod(fd, 0644);
  // fsync comes before the rename so the renamed file already has its content on disk; on any
  // failure the temporary is removed and the old file stays as it was.
  if (fsync(fd) != 0 || close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    unlink(temp.c_str());
    throw std::runtime_error("cannot save " + path.string() + ": " + why);
  }
}

}  // namespace

// Users are written before periods because ParseSettings accepts a period only for a user listed
// on an earlier line.
std::string FormatSettings(const LockState& state) {
  std::string out;
  out.append(kSettingsHeader).append("\n");
  out.append("clock-offset ");
  AppendNumber(out, state.clockOffset);
  out.push_back('\n');
  for (const auto& [id, u] : state.users) {
    out.append("user ");
    for (std::int64_t v :
         {std::int64_t{id}, std::int64_t{u.limit}, std::int64_t{u.type}, std::int64_t{u.password}}) {
      AppendNumber(out, v);
      out.push_back(' ');
    }
    if (u.finger.empty())
      out.push_back('-');
    else
      AppendHex(out, u.finger);
    out.push_back('\n');
  }
  for (const auto& [id, set] : state.periods) {
    out.append("period ");
    AppendNumber(out, id);
    // Each step of six bytes is one period, a start and an end hh:mm:ss, written as
    // "hh:mm:ss-hh:mm:ss".
    for (std::size_t i = 0; i < set.size(); i += 6) {
      out.push_back(' ');
      AppendClock(out, &set[i]);
      out.push_back('-');
      AppendClock(out, &set[i + 3]);
    }
    out.push_back('\n');
  }
  out.append("end\n");
  return out;
}

std::string FormatRecords(const std::vector<Record>& records) {
  std::string out;
  // About forty characters a line; only a hint for the allocation.
  out.reserve(64 + records.size() * 40);
  out.append(kRecordsHeader).append("\ncount ");
  AppendNumber(out, static_cast<std::int64_t>(records.size()));
  out.push_back('\n');
  for (const Record& r : records) {
    AppendNumber(out, r.number);
    out.push_back(' ');
    AppendNumber(out, r.userId);
    out.push_back(' ');
    AppendNumber(out, r.openType);
    out.push_back(' ');
    // The lock stores years from 2000, so 24 is written as 2024.
    AppendNumber(out, 2000 + r.time.year);
    out.push_back('-');
    AppendTwo(out, r.time.month);
    out.push_back('-');
    AppendTwo(out, r.time.day);
    out.push_back(' ');
    const std::uint8_t hms[3] = {r.time.hour, r.time.minute, r.time.second};
    AppendClock(out, hms);
    out.push_back('\n');
  }
  out.append("end\n");
  return out;
}

void ParseSettings(std::string_view text, const std::string& source, LockState& state) {
  LineReader lines(text, source);
  std::string_view line;
  CheckHeader(lines, kSettingsHeader, "a lock state file");
  bool ended = false;
  // Stops at "end" so the check after the loop can reject any text that follows.
  while (!ended && lines.Next(line)) {
    Fields f(line, lines);
    const std::string_view key = f.Word("a keyword");
    if (key == "end") {
      ended = true;
    } else if (key == "clock-offset") {
      // Roughly ±250 years: enough to reach any lock time from any PC clock.
      state.clockOffset = f.Number("the clock offset", -8'000'000'000LL, 8'000'000'000LL);
    } else if (key == "user") {
      // The narrowing casts keep the value, as Number has already bounded it.
      const auto id = static_cast<std::uint16_t>(f.Number("the user id", 1, 65535));
      User u;
      u.limit = static_cast<std::uint8_t>(f.Number("the limit byte", 0, 255));
      u.type = static_cast<std::uint8_t>(f.Number("the user type", 1, 15));
      u.password = static_cast<std::uint32_t>(f.Number("the password number", 0, 0xFFFFFFFFLL));
      const std::string_view finger = f.Word("the fingerprint");
      // Anything but "-" must be exactly 676 hexadecimal digits.
      if (finger != "-") u.finger = ParseHex(finger, lines);
      // emplace reports false for an id already present, which fails the line rather than
      // replacing the user.
      if (!state.users.emplace(id, std::move(u)).second)
        lines.Fail("user " + std::to_string(id) + " appears twice");
    } else if (key == "period") {
      const auto id = static_cast<std::uint16_t>(f.Number("the period's user id", 0, 65535));
      PeriodSet set{};
      for (std::size_t i = 0; i < set.size(); i += 6) {
        const std::string_view p = f.Word("a period");
        // 17 characters: eight for the start, '-', eight for the end.
        if (p.size() != 17 || p[8] != '-' || !ParseClock(p.substr(0, 8), &set[i]) ||
            !ParseClock(p.substr(9), &set[i + 3]))
          lines.Fail("a period must read hh:mm:ss-hh:mm:ss, not \"" + std::string(p) + "\"");
      }
      if (!IsValidPeriodSet(set))
        lines.Fail("a period holds an hour above 23 or a minute or second above 59");
      // Id 0 stands for the whole lock and needs no user; any other id needs its user line earlier
      // in the file.
      if (id != 0 && state.users.count(id) == 0)
        lines.Fail("a period for user " + std::to_string(id) + ", who is not listed before it");
      if (!state.periods.emplace(id, set).second)
        lines.Fail("the periods of " + std::to_string(id) + " appear twice");
    } else {
      lines.Fail("unknown keyword \"" + std::string(key) + "\"");
    }
    // Runs for "end" as well, so "end x" fails.
    f.End();
  }
  if (!ended) lines.Fail("the file ends without its \"end\" line; it may have been cut short");
  if (lines.Next(line)) lines.Fail("text after the \"end\" line");
}

void ParseRecords(std::string_view text, const std::string& source, std::vector<Record>& records) {
  LineReader lines(text, source);
  std::string_view line;
  CheckHeader(lines, kRecordsHeader, "a record log");
  if (!lines.Next(line)) lines.Fail("missing the count line");
  Fields head(line, lines);
  if (head.Word("count") != "count") lines.Fail("the second line must read \"count N\"");
  // Record numbers run from 0 to kMaxRecordNumber and must rise, so no log holds more than
  // kMaxRecordNumber + 1 lines.
  const auto count = static_cast<std::size_t>(head.Number("the count", 0, kMaxRecordNumber + 1));
  head.End();

  records.clear();
  records.reserve(count);
  while (lines.Next(line)) {
    if (line == "end") break;
    // Checked before the line is parsed, so the error names the first extra line.
    if (records.size() == count) lines.Fail("more records than the count line says");
    Fields f(line, lines);
    Record r;
    r.number = static_cast<std::uint32_t>(f.Number("the record number", 0, kMaxRecordNumber));
    // Strictly rising: a repeated number fails as well.
    if (!records.empty() && r.number <= records.back().number)
      lines.Fail("record numbers must rise from line to line");
    r.userId = static_cast<std::uint16_t>(f.Number("the user id", 0, 65535));
    r.openType = static_cast<std::uint8_t>(f.Number("the open type", 0, 255));
    // The date is taken in its own statement because the order in which function arguments are
    // evaluated is unspecified.
    const std::string_view date = f.Word("the date");
    r.time = ParseLockTime(date, f.Word("the time"), lines);
    f.End();
    records.push_back(r);
  }
  // `line` reads "end" only when the loop broke on it; at end of text it holds some other line.
  if (line != "end") lines.Fail("the file ends without its \"end\" line; it may have been cut short");
  if (records.size() != count)
    lines.Fail("the count line says " + std::to_string(count) + " records, the file holds " +
               std::to_string(records.size()));
  if (lines.Next(line)) lines.Fail("text after the \"end\" line");
}

StateFile::StateFile(std::filesystem::path path) : path_(std::move(path)) {}

// The suffix goes on the whole name: "lock.state" gives "lock.state.records".
std::filesystem::path StateFile::RecordsPath() const { return path_.string() + ".records"; }

std::filesystem::path StateFile::NewRecordsPath() const { return path_.string() + ".new"; }

std::vector<Record> StateFile::LoadNewRecords() const {
  const auto path = NewRecordsPath();
  std::error_code ec;
  // An error while checking counts as no file, giving no records rather than a StateError.
  if (!std::filesystem::exists(path, ec)) return {};
  std::vector<Record> records;
  ParseRecords(ReadFileText(path), path.string(), records);
  return records;
}

void StateFile::RemoveNewRecords() const {
  std::error_code ignored;
  // Errors are ignored, so a file already gone is no failure.
  std::filesystem::remove(NewRecordsPath(), ignored);
}

bool StateFile::Exists() const {
  std::error_code ec;
  return std::filesystem::exists(path_, ec);
}

// The settings are parsed first; a missing log is an error, not an empty log.
LockState StateFile::Load() const {
  LockState state;
  ParseSettings(ReadFileText(path_), path_.string(), state);
  const auto recordsPath = RecordsPath();
  std::error_code ec;
  if (!std::filesystem::exists(recordsPath, ec))
    throw StateError(recordsPath.string() + ": the record log of " + path_.string() + " is missing");
  ParseRecords(ReadFileText(recordsPath), recordsPath.string(), state.records);
  return state;
}

void StateFile::Save(const LockState& state, bool records, bool settings) const {
  // The log first: a state file on disk always has its log beside it.
  if (records) WriteFileAtomically(RecordsPath(), FormatRecords(state.records));
  // Each flag writes only its own file; with both false nothing is written.
  if (settings) WriteFileAtomically(path_, FormatSettings(state));
}

}  // namespace orvo::locksim
