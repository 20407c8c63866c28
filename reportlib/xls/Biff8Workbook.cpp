#include "reportlib/xls/Biff8Workbook.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace orvo::report::xls {
namespace {

// Record identifiers.
constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kCodePage = 0x0042, kWindow1 = 0x003D,
                        kFont = 0x0031, kFormat = 0x041E, kXf = 0x00E0, kStyle = 0x0293,
                        kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C,
                        kExtSst = 0x00FF, kDimensions = 0x0200, kColInfo = 0x007D,
                        kWindow2 = 0x023E, kLabelSst = 0x00FD, kNumber = 0x0203, kRk = 0x027E,
                        kBoolErr = 0x0205;

constexpr std::size_t kMaxRecordData = 8224;  // BIFF8's limit; more goes into CONTINUE
constexpr std::uint16_t kDateTimeFormat = 164;  // first number of a user format
constexpr std::uint16_t kDefaultCellXf = 15, kHeadingXf = 16, kDateTimeXf = 17;
constexpr std::size_t kMinStreamSize = 4096;  // smaller streams would land in the mini stream,
                                              // which some readers refuse for a Workbook

void U8(Bytes& b, unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
void U16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void U32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void F64(Bytes& b, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void Record(Bytes& out, std::uint16_t id, const Bytes& data) {
  if (data.size() > kMaxRecordData) throw std::logic_error("BIFF record too long");
  U16(out, id);
  U16(out, static_cast<unsigned>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

bool NeedsWideChars(const std::u16string& s) {
  return std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
}

void Chars(Bytes& b, const std::u16string& s, std::size_t from, std::size_t count, bool wide) {
  for (std::size_t i = from; i < from + count; ++i) {
    if (wide)
      U16(b, s[i]);
    else
      U8(b, s[i]);
  }
}

// ShortXLUnicodeString: 8-bit length, flags, characters.
void ShortString(Bytes& b, const std::u16string& s) {
  const bool wide = NeedsWideChars(s);
  U8(b, static_cast<unsigned>(s.size()));
  U8(b, wide ? 1 : 0);
  Chars(b, s, 0, s.size(), wide);
}

// XLUnicodeString: 16-bit length, flags, characters.
void LongString(Bytes& b, const std::u16string& s) {
  const bool wide = NeedsWideChars(s);
  U16(b, static_cast<unsigned>(s.size()));
  U8(b, wide ? 1 : 0);
  Chars(b, s, 0, s.size(), wide);
}

Bytes Bof(std::uint16_t substreamType) {
  Bytes b;
  U16(b, 0x0600);  // BIFF8
  U16(b, substreamType);
  U16(b, 0x0DBB);  // build
  U16(b, 0x07CC);  // year
  U32(b, 0x00000000);
  U32(b, 0x00000006);  // lowest version that can read the file: BIFF8
  return b;
}

Bytes Font(bool bold) {
  Bytes b;
  U16(b, 200);  // height in twips: 10 pt
  U16(b, 0);    // not italic, struck out, outlined or shadowed
  U16(b, 0x7FFF);  // automatic colour
  U16(b, bold ? 700 : 400);
  U16(b, 0);  // no super- or subscript
  U8(b, 0);   // no underline
  U8(b, 0);   // family
  U8(b, 0);   // character set
  U8(b, 0);
  ShortString(b, u"Arial");
  return b;
}

// XF: font, number format, then type and parent, alignment, attributes in
// use, borders and the pattern (automatic colours).
Bytes Xf(unsigned font, unsigned format, bool style, unsigned usedAttributes) {
  Bytes b;
  U16(b, font);
  U16(b, format);
  U16(b, style ? 0xFFF5 : 0x0001);  // locked; a style XF has no parent (0xFFF)
  U8(b, 0x20);                       // general alignment, bottom
  U8(b, 0);                          // no rotation
  U8(b, 0);                          // no indent
  U8(b, usedAttributes << 2);
  U32(b, 0);  // no borders
  U32(b, 0);
  U16(b, 0x20C0);  // pattern colours 64 and 65: system window colours
  return b;
}

std::u16string Cut(std::u16string s, std::size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

}  // namespace

std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    char32_t code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    bool valid = extra >= 0 && i + extra < utf8.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (cc & 0x3F);
    }
    if (valid && ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
                  (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
                  (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += extra + 1;
  }
  return out;
}

Biff8Workbook::Biff8Workbook() = default;

int Biff8Workbook::AddSheet(std::string_view name) {
  Sheet sheet;
  sheet.name = name;
  sheets_.push_back(std::move(sheet));
  return static_cast<int>(sheets_.size()) - 1;
}

void Biff8Workbook::SetColumnWidth(int sheet, int column, double characters) {
  auto& widths = sheets_.at(sheet).widths;
  if (column < 0 || column >= kMaxColumns) throw std::out_of_range("XLS column out of range");
  if (widths.size() <= static_cast<std::size_t>(column)) widths.resize(column + 1, 0);
  widths[column] = static_cast<std::uint16_t>(std::clamp(characters, 1.0, 255.0) * 256);
}

Biff8Workbook::Sheet& Biff8Workbook::CellTarget(int sheetIndex, int row, int column) {
  auto& sheet = sheets_.at(sheetIndex);
  if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
    throw std::out_of_range("XLS cell out of range");
  sheet.firstRow = std::min(sheet.firstRow, row);
  sheet.lastRow = std::max(sheet.lastRow, row);
  sheet.firstColumn = std::min(sheet.firstColumn, column);
  sheet.lastColumn = std::max(sheet.lastColumn, column);
  return sheet;
}

namespace {

void CellHeader(Bytes& b, std::uint16_t id, unsigned length, int row, int column, unsigned xf) {
  U16(b, id);
  U16(b, length);
  U16(b, static_cast<unsigned>(row));
  U16(b, static_cast<unsigned>(column));
  U16(b, xf);
}

unsigned XfOf(CellStyle style) {
  switch (style) {
    case CellStyle::Heading: return kHeadingXf;
    case CellStyle::DateTime: return kDateTimeXf;
    case CellStyle::General: break;
  }
  return kDefaultCellXf;
}

}  // namespace

std::uint32_t Biff8Workbook::SharedString(std::string_view utf8) {
  auto text = Cut(Utf16(utf8), 32767);
  ++stringReferences_;
  const auto [it, added] = stringIndex_.try_emplace(text, static_cast<std::uint32_t>(strings_.size()));
  if (added) strings_.push_back(std::move(text));
  return it->second;
}

void Biff8Workbook::WriteText(int sheet, int row, int column, std::string_view utf8,
                              CellStyle style) {
  auto& target = CellTarget(sheet, row, column);
  const std::uint32_t index = SharedString(utf8);
  CellHeader(target.cells, kLabelSst, 10, row, column, XfOf(style));
  U32(target.cells, index);
}

void Biff8Workbook::WriteNumber(int sheet, int row, int column, double value, CellStyle style) {
  auto& target = CellTarget(sheet, row, column);
  // Whole numbers that fit in 30 bits go into the shorter RK record.
  if (std::isfinite(value) && value == std::floor(value) && value >= -(1 << 29) &&
      value < (1 << 29)) {
    CellHeader(target.cells, kRk, 10, row, column, XfOf(style));
    const auto whole = static_cast<std::int32_t>(value);
    U32(target.cells, (static_cast<std::uint32_t>(whole) << 2) | 0x2);
    return;
  }
  CellHeader(target.cells, kNumber, 14, row, column, XfOf(style));
  F64(target.cells, value);
}

void Biff8Workbook::WriteBoolean(int sheet, int row, int column, bool value) {
  auto& target = CellTarget(sheet, row, column);
  CellHeader(target.cells, kBoolErr, 8, row, column, kDefaultCellXf);
  U8(target.cells, value ? 1 : 0);
  U8(target.cells, 0);  // a boolean, not an error code
}

void Biff8Workbook::WriteDateTime(int sheet, int row, int column, double value) {
  auto& target = CellTarget(sheet, row, column);
  CellHeader(target.cells, kNumber, 14, row, column, kDateTimeXf);
  F64(target.cells, value);
}

// The shared string table, split into CONTINUE records where it outgrows a
// record. A string's header never splits; its characters may, and the
// CONTINUE record then starts with the characters' width flag. EXTSST
// records where every bucket of strings starts.
void Biff8Workbook::AppendSharedStrings(Bytes& out) const {
  const std::size_t perBucket = std::max<std::size_t>(8, strings_.size() / 128 + 1);
  std::vector<std::pair<std::uint32_t, std::uint16_t>> buckets;

  Bytes data;
  std::uint16_t id = kSst;
  auto flush = [&] {
    Record(out, id, data);
    data.clear();
    id = kContinue;
  };
  U32(data, stringReferences_);
  U32(data, static_cast<std::uint32_t>(strings_.size()));
  for (std::size_t i = 0; i < strings_.size(); ++i) {
    const auto& s = strings_[i];
    const bool wide = NeedsWideChars(s);
    const std::size_t charSize = wide ? 2 : 1;
    if (data.size() + 3 + charSize > kMaxRecordData) flush();
    if (i % perBucket == 0) {
      const std::size_t inRecord = 4 + data.size();  // counted from the record header
      buckets.emplace_back(static_cast<std::uint32_t>(out.size() + inRecord),
                           static_cast<std::uint16_t>(inRecord));
    }
    U16(data, static_cast<unsigned>(s.size()));
    U8(data, wide ? 1 : 0);
    std::size_t done = 0;
    for (;;) {
      const std::size_t n = std::min((kMaxRecordData - data.size()) / charSize, s.size() - done);
      Chars(data, s, done, n, wide);
      done += n;
      if (done == s.size()) break;
      flush();
      U8(data, wide ? 1 : 0);
    }
  }
  flush();

  Bytes ext;
  U16(ext, static_cast<unsigned>(perBucket));
  for (const auto& [position, inRecord] : buckets) {
    U32(ext, position);
    U16(ext, inRecord);
    U16(ext, 0);
  }
  Record(out, kExtSst, ext);
}

Bytes Biff8Workbook::Globals(const std::vector<std::uint32_t>& sheetOffsets) const {
  Bytes out;
  Record(out, kBof, Bof(0x0005));
  {
    Bytes b;
    U16(b, 1200);  // UTF-16
    Record(out, kCodePage, b);
  }
  {
    Bytes b;
    U16(b, 0);       // left
    U16(b, 0);       // top
    U16(b, 0x4000);  // width
    U16(b, 0x2000);  // height
    U16(b, 0x0038);  // scroll bars and sheet tabs shown
    U16(b, 0);       // active sheet
    U16(b, 0);       // first visible tab
    U16(b, 1);       // selected sheets
    U16(b, 600);     // tab bar width ratio
    Record(out, kWindow1, b);
  }
  // Fonts 0 to 3 are the defaults; index 4 does not exist in BIFF, so the
  // fifth record (the bold heading font) is font 5.
  for (int i = 0; i < 4; ++i) Record(out, kFont, Font(false));
  Record(out, kFont, Font(true));
  {
    Bytes b;
    U16(b, kDateTimeFormat);
    LongString(b, u"yyyy-mm-dd hh:mm:ss");
    Record(out, kFormat, b);
  }
  // Fifteen style XFs (Normal and the built-in ones), the default cell XF,
  // then ours: heading and date-time.
  Record(out, kXf, Xf(0, 0, true, 0));
  for (int i = 1; i < 15; ++i) Record(out, kXf, Xf(i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, 0x3D));
  Record(out, kXf, Xf(0, 0, false, 0));
  Record(out, kXf, Xf(5, 0, false, 0x02));
  Record(out, kXf, Xf(0, kDateTimeFormat, false, 0x01));
  {
    Bytes b;
    U16(b, 0x8000);  // built-in style on XF 0
    U8(b, 0);        // Normal
    U8(b, 0xFF);
    Record(out, kStyle, b);
  }
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    Bytes b;
    U32(b, sheetOffsets.at(i));
    U8(b, 0);  // visible
    U8(b, 0);  // worksheet
    ShortString(b, Cut(Utf16(sheets_[i].name), 31));
    Record(out, kBoundSheet, b);
  }
  AppendSharedStrings(out);
  Record(out, kEof, {});
  return out;
}

Bytes Biff8Workbook::SheetStream(const Sheet& sheet, bool first) const {
  Bytes out;
  Record(out, kBof, Bof(0x0010));
  for (std::size_t c = 0; c < sheet.widths.size(); ++c) {
    if (!sheet.widths[c]) continue;
    Bytes b;
    U16(b, static_cast<unsigned>(c));
    U16(b, static_cast<unsigned>(c));
    U16(b, sheet.widths[c]);
    U16(b, kDefaultCellXf);
    U16(b, 0);
    U16(b, 0);
    Record(out, kColInfo, b);
  }
  {
    const bool empty = sheet.lastRow < 0;
    Bytes b;
    U32(b, empty ? 0 : sheet.firstRow);
    U32(b, empty ? 0 : sheet.lastRow + 1);
    U16(b, empty ? 0 : sheet.firstColumn);
    U16(b, empty ? 0 : sheet.lastColumn + 1);
    U16(b, 0);
    Record(out, kDimensions, b);
  }
  out.insert(out.end(), sheet.cells.begin(), sheet.cells.end());
  {
    Bytes b;
    // Grid lines, headers, zeros, automatic grid colour, outline symbols;
    // the first sheet is also the selected and shown one.
    U16(b, first ? 0x06B6 : 0x00B6);
    U16(b, 0);     // top row
    U16(b, 0);     // left column
    U16(b, 0x40);  // grid colour: automatic
    U16(b, 0);
    U16(b, 0);     // zoom in page break preview: default
    U16(b, 0);     // zoom in normal view: default
    U32(b, 0);
    Record(out, kWindow2, b);
  }
  Record(out, kEof, {});
  return out;
}

Bytes Biff8Workbook::Stream() const {
  if (sheets_.empty()) throw std::logic_error("a workbook needs a sheet");
  std::vector<Bytes> sheetStreams;
  for (std::size_t i = 0; i < sheets_.size(); ++i) sheetStreams.push_back(SheetStream(sheets_[i], i == 0));

  // The globals' size does not depend on the offsets they carry.
  std::vector<std::uint32_t> offsets(sheets_.size(), 0);
  std::size_t position = Globals(offsets).size();
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    offsets[i] = static_cast<std::uint32_t>(position);
    position += sheetStreams[i].size();
  }
  Bytes stream = Globals(offsets);
  stream.reserve(std::max(position, kMinStreamSize));
  for (const auto& s : sheetStreams) stream.insert(stream.end(), s.begin(), s.end());
  if (stream.size() < kMinStreamSize) stream.resize(kMinStreamSize, 0);
  return stream;
}

}  // namespace orvo::report::xls
