// Fuzz target: the exchange files as a person or a broken disk may leave
// them. The input is the content of xml/x5.xml and xml/x12.xml.
//
// The reader either fills every entry or raises ExchangeFileError, nothing
// else; it succeeds exactly when the file is well-formed and its document
// element holds enough element children. Every file the reader can load,
// the writer can write: afterwards the document element (its name kept,
// the declaration kept) holds exactly the new children and nothing else,
// the file keeps its encoding and byte-order mark, and the reader gives
// back exactly the values written.

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "common/ExchangeFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace orvo;

constexpr unsigned kParseAll =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

// Reads with `names` and `values` entries; false when the reader raised
// ExchangeFileError. Any other exception escapes and is a finding.
bool Read(const char* file, std::vector<std::string>& names, std::vector<std::string>& values) {
  try {
    ReadExchangeFile(file, names, values);
    return true;
  } catch (const ExchangeFileError&) {
    return false;
  }
}

std::size_t ElementChildren(const pugi::xml_node& node) {
  std::size_t n = 0;
  for (const pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element) ++n;
  return n;
}

// The declaration's attributes that a declaration can hold (version,
// encoding, standalone, with a value that can stand in quotes and does not
// end it), "" when there is none: the writer keeps these and drops the rest
// of a hand's edit.
std::string Declaration(const pugi::xml_document& doc) {
  std::string text;
  for (const pugi::xml_node node : doc.children()) {
    if (node.type() != pugi::node_declaration) continue;
    for (const pugi::xml_attribute attribute : node.attributes()) {
      const std::string name = attribute.name();
      const std::string value = attribute.value();
      const bool known = name == "version" || name == "encoding" || name == "standalone";
      const bool quotable = value.find('"') == std::string::npos || value.find('\'') == std::string::npos;
      if (known && quotable && value.find("?>") == std::string::npos) text += name + "=" + value + ";";
    }
  }
  return text;
}

void CheckReader(const char* file, std::size_t nameCount, std::size_t valueCount,
                 const pugi::xml_document& doc, bool wellFormed) {
  std::vector<std::string> names(nameCount), values(valueCount);
  const bool read = Read(file, names, values);
  const bool enough = wellFormed && doc.document_element() &&
                      ElementChildren(doc.document_element()) >= valueCount;
  FUZZ_REQUIRE(read == enough, std::string(file) + ": read " + (read ? "succeeded" : "failed") +
                                   " on a file with " + (enough ? "" : "not ") + "enough children");
}

bool ByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
         text.starts_with("\xFE\xFF") || text.starts_with(std::string_view("\0\0\xFE\xFF", 4));
}

bool HasDeclaration(const pugi::xml_document& doc) {
  for (const pugi::xml_node node : doc.children())
    if (node.type() == pugi::node_declaration) return true;
  return false;
}

// True when the written file's first bytes must decide its encoding as the
// original's did: the original has a byte-order mark or a UTF-16/32
// pattern, or no declaration, or a declaration at the very start that the
// writer gave back byte for byte. The XML reader also takes files with
// text before the declaration or a declaration that is not well-formed
// (neither is XML); the writer drops or mends what it cannot keep, and the
// declaration it then writes may name another encoding. The values still
// read back; the encoding, the declaration and the element's name are not
// judged then.
bool SameStart(std::string_view content, std::string_view written, const pugi::xml_document& doc) {
  if (ByteOrderMark(content)) return true;
  if (content.size() >= 2 && (content[0] == '\0' || content[1] == '\0')) return true;
  if (!HasDeclaration(doc)) return true;
  const std::size_t end = content.find("?>");
  return content.starts_with("<?xml") && end != std::string_view::npos &&
         written.substr(0, end + 2) == content.substr(0, end + 2);
}

void CheckWriter(const std::string& content, const pugi::xml_document& before,
                 pugi::xml_encoding encoding) {
  // Values of the library's own kinds, and texts that need escaping.
  const std::array<std::string, 4> names{"recordno", "userid", "rectime", "backupno"};
  std::vector<std::string> values(100);
  for (std::size_t k = 0; k < 40; ++k) values[k] = std::to_string(k * 4099);
  values[2] = "2009-05-01 14:30:00";
  values[6] = "2009-05-01";
  values[9] = "a&b<c>\"d'e";
  WriteExchangeFile("x5.xml", names, values);

  const std::string written = fuzz::ReadWholeFile(ExchangeFilePath("x5.xml"));
  const bool judgeEncoding = SameStart(content, written, before);
  pugi::xml_document after;
  const pugi::xml_parse_result reread = after.load_buffer(written.data(), written.size(), kParseAll);
  FUZZ_REQUIRE(reread, "the written file is well-formed");
  FUZZ_REQUIRE(ByteOrderMark(written) == ByteOrderMark(content), "the file keeps its byte-order mark");
  const pugi::xml_node root = after.document_element();
  if (judgeEncoding) {
    FUZZ_REQUIRE(reread.encoding == encoding, "the file keeps its encoding");
    FUZZ_REQUIRE(std::string(root.name()) == before.document_element().name(),
                 "the document element keeps its name");
    FUZZ_REQUIRE(Declaration(after) == Declaration(before), "the declaration is kept");
  }
  std::size_t k = 0;
  for (const pugi::xml_node child : root.children()) {
    FUZZ_REQUIRE(child.type() == pugi::node_element, "only element children after a write");
    FUZZ_REQUIRE(k < values.size() && names[k % names.size()] == child.name(),
                 "child " + std::to_string(k) + " is named " + child.name());
    ++k;
  }
  FUZZ_REQUIRE(k == values.size(), "exactly 100 children after a write, not " + std::to_string(k));

  std::vector<std::string> readNames(names.size()), readValues(values.size());
  FUZZ_REQUIRE(Read("x5.xml", readNames, readValues), "the reader takes what the writer wrote");
  FUZZ_REQUIRE(std::equal(names.begin(), names.end(), readNames.begin()), "the names read back");
  FUZZ_REQUIRE(readValues == values, "the values read back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvo::fuzz::ProgramFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  fuzz::WriteWholeFile(ExchangeFilePath("x5.xml"), content);
  fuzz::WriteWholeFile(ExchangeFilePath("x12.xml"), content);

  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(content.data(), content.size(), kParseAll);
  const bool wellFormed = static_cast<bool>(parsed);
  CheckReader("x5.xml", 4, 100, doc, wellFormed);
  CheckReader("x12.xml", 3, 150, doc, wellFormed);
  CheckReader("x5.xml", 4, 0, doc, wellFormed);

  std::vector<std::string> none;
  if (Read("x5.xml", none, none)) {
    try {
      CheckWriter(content, doc, parsed.encoding);
    } catch (const ExchangeFileError& e) {
      FUZZ_REQUIRE(false, std::string("the writer writes every file the reader loads: ") + e.what());
    }
  }
  return 0;
}
