#pragma once
// An Excel 97-2003 (BIFF8) workbook built in memory: the "Workbook" stream
// with its globals (code page, window, fonts, the date-time format, style
// and cell XFs, the Normal style, sheet list, shared strings) and one
// substream per sheet (dimensions, column widths, window, cells). Plain C++;
// XlsFile puts the stream into its OLE2 compound file.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvo::report::xls {

using Bytes = std::vector<std::uint8_t>;

// The rows one sheet can hold.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

enum class CellStyle { General, Heading, DateTime };

class Biff8Workbook {
 public:
  Biff8Workbook();

  // Adds a sheet and returns its index. Names are cut to Excel's 31
  // characters.
  int AddSheet(std::string_view name);
  // Width in characters of the default font.
  void SetColumnWidth(int sheet, int column, double characters);

  // Cells of a sheet, in any order. Rows and columns are 0-based.
  void WriteText(int sheet, int row, int column, std::string_view utf8,
                 CellStyle style = CellStyle::General);
  void WriteNumber(int sheet, int row, int column, double value,
                   CellStyle style = CellStyle::General);
  void WriteBoolean(int sheet, int row, int column, bool value);
  // A date-time value (days since 1899-12-30) shown as "yyyy-mm-dd hh:mm:ss".
  void WriteDateTime(int sheet, int row, int column, double value);

  // The complete Workbook stream.
  Bytes Stream() const;

 private:
  struct Sheet {
    std::string name;
    std::vector<std::uint16_t> widths;  // 1/256 character, 0 = default
    Bytes cells;
    int firstRow = kMaxRows, lastRow = -1, firstColumn = kMaxColumns, lastColumn = -1;
  };

  Sheet& CellTarget(int sheet, int row, int column);
  std::uint32_t SharedString(std::string_view utf8);

  Bytes Globals(const std::vector<std::uint32_t>& sheetOffsets) const;
  Bytes SheetStream(const Sheet& sheet, bool first) const;
  void AppendSharedStrings(Bytes& out) const;

  std::vector<Sheet> sheets_;
  std::vector<std::u16string> strings_;
  std::unordered_map<std::u16string, std::uint32_t> stringIndex_;
  std::uint32_t stringReferences_ = 0;
};

// UTF-8 to UTF-16; a byte that does not belong becomes U+FFFD.
std::u16string Utf16(std::string_view utf8);

}  // namespace orvo::report::xls
