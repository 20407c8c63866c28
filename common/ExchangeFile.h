#pragma once
// Exchange files: QXData hands the lists it downloads from the lock to the
// program through two XML files in the folder "xml" beside the running
// program, x5.xml (records) and x12.xml (users). They are installed with the
// program; the writer never creates one.
//
// After every write the document element holds exactly the given number of
// empty child elements, each with one attribute "value", and nothing else.
// Child k is named names[k % names.size()]. Children are counted among the
// element children only: whitespace and comments in a file edited by hand
// are not children. The XML declaration and the document element's name are
// whatever the installed file has; nobody looks at them, and a write keeps
// them, writing the file in the encoding (and with the byte-order mark) it
// was in.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvo {

// Raised by both sides; the message names the file and the reason.
class ExchangeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The site folder's "xml" folder followed by the file name.
std::filesystem::path ExchangeFilePath(std::string_view fileName);

// A value of an exchange file as an integer: decimal digits with an
// optional sign and nothing around them, as QXData writes them; none for
// anything else.
std::optional<std::int64_t> ParseExchangeInteger(std::string_view text);

// Replaces every child of the document element with values.size() new
// children. A missing file is skipped without an error (the reader then
// fails on it); a file that cannot be read, is not well-formed, has no
// document element or cannot be saved raises ExchangeFileError.
void WriteExchangeFile(std::string_view fileName, std::span<const std::string> names,
                       std::span<const std::string> values);

// Fills names[i] with the element name of child i (for i < names.size())
// and values[i] with its "value" attribute ("" when it has none), for every
// i < values.size(). A missing or malformed file, or one with fewer children
// than values.size(), raises ExchangeFileError; entries read before the
// failing child keep their new values.
void ReadExchangeFile(std::string_view fileName, std::span<std::string> names,
                      std::span<std::string> values);

}  // namespace orvo
