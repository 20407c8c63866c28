// Fuzz target: the settings files (INI) as a person may edit them.
//
// Input: the last bytes choose a write (libFuzzer's data provider takes
// integers from the end), everything before them is the file's content.
//
// The reads take any content; ReadInteger agrees with the text ReadString
// gives. A write of one key changes exactly one line or adds one line (two
// with a new section header) and keeps every other line as it stood; the
// key then reads as written, every other key as before, through the object
// that wrote, a fresh object, and an object that had read the file before
// the write.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace orvo;

struct Key {
  std::string section;
  std::string key;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file's lines, byte for byte: split at line feeds, a line's carriage
// return kept (a write keeps line breaks). A leading byte-order mark is not
// part of the first line.
std::vector<std::string> Lines(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The sections and keys the file names: headers "[name]", lines "key=...".
void Names(const std::vector<std::string>& lines, std::vector<std::string>& sections,
           std::vector<Key>& keys) {
  std::string section;
  for (const std::string& raw : lines) {
    const std::string_view t = Trim(raw);
    if (!t.empty() && t.front() == '[') {
      const auto close = t.find(']');
      section = std::string(Trim(t.substr(1, close == std::string_view::npos ? t.npos : close - 1)));
      sections.push_back(section);
    } else if (!t.empty() && t.front() != ';' && t.front() != '#' && t.find('=') != 0 &&
               t.find('=') != std::string_view::npos) {
      const std::string key(Trim(t.substr(0, t.find('='))));
      if (!key.empty()) keys.push_back({section, key});
    }
  }
}

// A value that reads back as itself: no line break, no blank or quote at
// either end.
std::string MakeValue(std::uint32_t seed) {
  static constexpr std::string_view kChars = "0123456789-abcXYZ =;#[]\"'./\\" "\xE4\xB8\xAD";
  std::string value;
  const std::size_t length = seed % 13;
  for (std::size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    value += kChars[(seed >> 16) % kChars.size()];
  }
  auto plain = [](char& c) {
    if (c == ' ' || c == '"' || c == '\'') c = 'x';
  };
  if (!value.empty()) {
    plain(value.front());
    plain(value.back());
  }
  return value;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

enum class Number { Yes, No, TooLong };

// The reader's idea of an integer: blanks, at most one sign, digits, blanks.
// Numbers of more than 18 digits are not judged here (they may not fit).
Number PlainInteger(std::string_view value, std::int64_t& number) {
  value = Trim(value);
  bool negative = false;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  if (value.empty()) return Number::No;
  number = 0;
  for (char c : value) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return Number::No;
    number = number * 10 + (c - '0');
    if (number > 99999999999999999) return Number::TooLong;
  }
  if (negative) number = -number;
  return Number::Yes;
}

constexpr std::string_view kAbsent = "\x01" "absent";
constexpr std::int64_t kDefault = -77;

void CheckReads(const IniFile& ini, const Key& k) {
  // Two defaults: a file may hold either text as a value.
  const bool has = ini.HasKey(k.section, k.key);
  const std::string text = ini.ReadString(k.section, k.key, kAbsent);
  const std::string again = ini.ReadString(k.section, k.key, "other default");
  FUZZ_REQUIRE(has ? text == again : text == kAbsent && again == "other default",
               "HasKey agrees with ReadString");
  const std::int64_t number = ini.ReadInteger(k.section, k.key, kDefault);
  std::int64_t plain = kDefault;
  const Number kind = has ? PlainInteger(text, plain) : Number::No;
  if (kind != Number::TooLong)
    FUZZ_REQUIRE(number == (kind == Number::Yes ? plain : kDefault),
                 "ReadInteger of \"" + text + "\" gave " + std::to_string(number));
}

// `after` is `before` with one line replaced, or with one or two lines
// inserted at one place.
void CheckLinesKept(const std::vector<std::string>& before, const std::vector<std::string>& after,
                    bool replaced) {
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  const std::size_t removed = before.size() - head - tail;
  const std::size_t added = after.size() - head - tail;
  if (replaced) {
    FUZZ_REQUIRE(removed <= 1 && added == removed, "a rewrite changes one line only");
  } else {
    FUZZ_REQUIRE(removed == 0 && (added == 1 || added == 2),
                 "a new key adds one line (two with its section), removed " + std::to_string(removed) +
                     ", added " + std::to_string(added));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvo::fuzz::ProgramFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::uint8_t operation = provider.ConsumeIntegral<std::uint8_t>();
  const std::uint16_t pick = provider.ConsumeIntegral<std::uint16_t>();
  const std::uint32_t valueSeed = provider.ConsumeIntegral<std::uint32_t>();
  const std::string content = provider.ConsumeRemainingBytesAsString();

  const std::filesystem::path path = fuzz::ProgramFolder() / "fuzz.ini";
  fuzz::WriteWholeFile(path, content);
  const std::vector<std::string> before = Lines(content);
  std::vector<std::string> sections;
  std::vector<Key> keys;
  Names(before, sections, keys);

  // What to write: an existing key (as the file spells it, or in capitals),
  // a new key in an existing section, or a key of a new section.
  Key target{"FuzzSection", "fuzzKey"};
  switch (operation % 4) {
    case 0:
      if (!keys.empty()) target = keys[pick % keys.size()];
      break;
    case 1:
      if (!keys.empty()) target = {Upper(keys[pick % keys.size()].section), Upper(keys[pick % keys.size()].key)};
      break;
    case 2:
      if (!sections.empty()) target = {sections[pick % sections.size()], "fuzzNewKey"};
      break;
    default:
      break;
  }
  const std::string value = MakeValue(valueSeed);

  // Keys to watch besides the one written: a few, so that a run stays fast
  // on a long file.
  if (keys.size() > 6) {
    std::vector<Key> some(keys.begin(), keys.begin() + 3);
    for (std::size_t i = 0; i < 3; ++i) some.push_back(keys[(pick + i * 7919u) % keys.size()]);
    keys = std::move(some);
  }

  // A reader that has the file loaded before the write.
  const IniFile earlier(path);
  std::vector<std::string> old;
  for (const Key& k : keys) {
    CheckReads(earlier, k);
    old.push_back(earlier.ReadString(k.section, k.key, kAbsent));
  }
  const bool existed = earlier.HasKey(target.section, target.key);

  IniFile writer(path);
  writer.WriteString(target.section, target.key, value);

  const IniFile fresh(path);
  const std::pair<const IniFile*, const char*> readers[] = {
      {&writer, "the writer"}, {&fresh, "a fresh object"}, {&earlier, "an object that read before"}};
  for (const auto& [ini, who] : readers) {
    const std::string now = ini->ReadString(target.section, target.key, kAbsent);
    FUZZ_REQUIRE(now == value, std::string(who) + " reads [" + target.section + "] " + target.key +
                                   " as \"" + now + "\" after writing \"" + value + "\"");
    CheckReads(*ini, target);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const Key& k = keys[i];
      if (SameName(k.section, target.section) && SameName(k.key, target.key)) continue;
      FUZZ_REQUIRE(ini->ReadString(k.section, k.key, kAbsent) == old[i],
                   std::string(who) + ": [" + k.section + "] " + k.key + " unchanged by the write");
    }
  }
  const std::string after = fuzz::ReadWholeFile(path);
  CheckLinesKept(before, Lines(after), existed);
  FUZZ_REQUIRE(after.starts_with(kByteOrderMark) == content.starts_with(kByteOrderMark),
               "a write keeps the byte-order mark, and adds none");
  return 0;
}
