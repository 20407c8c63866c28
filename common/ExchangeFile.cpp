#include "common/ExchangeFile.h"

#include <pugixml.hpp>

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/ProgramDir.h"
#include "common/SafeFile.h"

namespace orvo {
namespace {

constexpr const char* kValueAttribute = "value";

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& reason) {
  throw ExchangeFileError("exchange file " + path.string() + " " + reason);
}

// The document element of the file, or an ExchangeFileError naming why not.
// The prolog (declaration, comments, processing instructions) is kept so
// that a write gives it back unchanged. `encoding` receives the encoding the
// file is in.
pugi::xml_node LoadDocumentElement(pugi::xml_document& doc, const std::filesystem::path& path,
                                   pugi::xml_encoding* encoding = nullptr) {
  const pugi::xml_parse_result result =
      doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_declaration |
                                      pugi::parse_comments | pugi::parse_pi);
  if (result.status == pugi::status_file_not_found) Fail(path, "does not exist or cannot be opened");
  if (!result) {
    Fail(path, std::string("is not well-formed XML: ") + result.description() + " at offset " +
                   std::to_string(result.offset));
  }
  pugi::xml_node root = doc.document_element();
  if (!root) Fail(path, "has no document element");
  if (encoding) *encoding = result.encoding;
  return root;
}

// The document element of a file that a power cut left empty (it is not
// flushed, see WriteExchangeFile): written again as the installed file is.
pugi::xml_node StartAgain(pugi::xml_document& doc, std::string_view fileName) {
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value("1.0");
  declaration.append_attribute("encoding").set_value("UTF-8");
  return doc.append_child(fileName == "x12.xml" ? "users" : "records");
}

bool IsEmptyFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::file_size(path, ec) == 0 && !ec;
}

// True when the file starts with a byte-order mark (UTF-8, UTF-16, UTF-32).
bool StartsWithByteOrderMark(const std::filesystem::path& path) {
  unsigned char b[4] = {1, 1, 1, 1};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(b), sizeof b);
  return (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) || (b[0] == 0xFF && b[1] == 0xFE) ||
         (b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF);
}

bool IsElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

// A declaration that a hand's edit filled with more than version, encoding
// and standalone, or with a value that would end it early ("?>"), is written
// back with what can stand in it only, so that the file stays well-formed
// for the reader.
void KeepOnlyAWellFormedDeclaration(pugi::xml_document& doc) {
  for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_declaration) continue;
    for (pugi::xml_attribute a = node.first_attribute(); a;) {
      const pugi::xml_attribute next = a.next_attribute();
      const std::string_view name = a.name();
      const std::string_view value = a.value();
      const bool known = name == "version" || name == "encoding" || name == "standalone";
      const bool quotable = value.find('"') == std::string_view::npos || value.find('\'') == std::string_view::npos;
      if (!known || !quotable || value.find("?>") != std::string_view::npos) node.remove_attribute(a);
      a = next;
    }
  }
}

}  // namespace

std::filesystem::path ExchangeFilePath(std::string_view fileName) {
  return SiteDir() / "xml" / fileName;
}

std::optional<std::int64_t> ParseExchangeInteger(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

void WriteExchangeFile(std::string_view fileName, std::span<const std::string> names,
                       std::span<const std::string> values) {
  if (names.empty()) throw std::invalid_argument("WriteExchangeFile needs at least one name");
  const std::filesystem::path path = ExchangeFilePath(fileName);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !ec) return;  // not installed: nothing to write

  pugi::xml_document doc;
  pugi::xml_encoding encoding = pugi::encoding_utf8;
  pugi::xml_node root =
      IsEmptyFile(path) ? StartAgain(doc, fileName) : LoadDocumentElement(doc, path, &encoding);
  const bool byteOrderMark = StartsWithByteOrderMark(path);
  KeepOnlyAWellFormedDeclaration(doc);
  root.remove_children();
  for (std::size_t k = 0; k < values.size(); ++k) {
    root.append_child(names[k % names.size()].c_str())
        .append_attribute(kValueAttribute)
        .set_value(values[k].c_str());
  }
  // Raw: no whitespace between the children. The installed declaration is
  // a node of the document and is written as it was; none is added. The
  // file keeps its encoding and byte-order mark, so that the declaration
  // still tells the truth and the document element keeps its name.
  const unsigned format = pugi::format_raw | pugi::format_no_declaration |
                          (byteOrderMark ? pugi::format_write_bom : 0u);
  // Written beside the file under a name of its own, created exclusively
  // (a link planted under that name is never followed), and moved over it:
  // a program ended or a disk filled in the middle of the write leaves the
  // old file whole, where an overwrite in place would leave a torn one that
  // no later write can read. The file is rewritten for every block, and is
  // worth nothing after a power cut, so it is not flushed to the disk.
  std::ostringstream text;
  doc.save(text, "", format, encoding);
  try {
    ReplaceFileContents(path, text.str(), Flush::No);
  } catch (const std::exception& e) {
    Fail(path, std::string("cannot be saved: ") + e.what());
  }
}

void ReadExchangeFile(std::string_view fileName, std::span<std::string> names,
                      std::span<std::string> values) {
  const std::filesystem::path path = ExchangeFilePath(fileName);
  pugi::xml_document doc;
  const pugi::xml_node root = LoadDocumentElement(doc, path);

  std::size_t i = 0;
  for (pugi::xml_node child = root.first_child(); child && i < values.size();
       child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    if (i < names.size()) names[i] = child.name();
    values[i] = child.attribute(kValueAttribute).value();
    ++i;
  }
  if (i < values.size()) {
    Fail(path, "holds " + std::to_string(i) + " entries where " + std::to_string(values.size()) +
                   " are expected");
  }
}

}  // namespace orvo
