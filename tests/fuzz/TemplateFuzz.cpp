// Fuzz target: report templates as a person may edit them. The input is a
// template file.
//
// The parser either gives a template or raises TemplateError, nothing else.
// A template it gives keeps the format's rules, which the layout relies on:
// every length a finite number of millimetres from 0 to 10000, every font
// size above 0, margins that leave room on the sheet, at most one band of
// each type. The expressions in its texts expand without harm, and a text
// without brackets stays as it is.

#include <cmath>
#include <cstdint>
#include <string>

#include "reportlib/engine/Dataset.h"
#include "reportlib/engine/Expression.h"
#include "reportlib/engine/Template.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace orvo::report;

// Two rows of the record list's columns.
class RecordRows final : public Dataset {
 public:
  RecordRows() { SetName("frxDBDataset1"); }
  int ColumnCount() const override { return 3; }
  std::string ColumnName(int column) const override {
    static const char* const kNames[] = {"recordNo", "realname", "opTime"};
    return kNames[column];
  }
  FieldKind Kind(int column) const override {
    static const FieldKind kKinds[] = {FieldKind::Integer, FieldKind::Text, FieldKind::DateTime};
    return kKinds[column];
  }
  std::int64_t RowCount() const override { return 2; }
  Cell At(std::int64_t row, int column) const override {
    if (column == 0) return row + 1;
    if (column == 1) return std::string(row == 0 ? "Zhang" : "");
    return row == 0 ? Cell(std::string("2009-05-01 14:30:00")) : Cell(40000.5);
  }
};

void CheckLength(double value, const std::string& what) {
  FUZZ_REQUIRE(std::isfinite(value) && value >= 0 && value <= 10000,
               what + " = " + std::to_string(value) + " is a length in mm");
}

void CheckTemplate(const ReportTemplate& tpl) {
  const PageSetup& page = tpl.page;
  CheckLength(page.left, "page left");
  CheckLength(page.top, "page top");
  CheckLength(page.right, "page right");
  CheckLength(page.bottom, "page bottom");
  FUZZ_REQUIRE(page.left + page.right < page.Width() && page.top + page.bottom < page.Height(),
               "the margins leave room");

  const RecordRows rows;
  for (const Band& band : tpl.bands) {
    int same = 0;
    for (const Band& other : tpl.bands) same += other.type == band.type ? 1 : 0;
    FUZZ_REQUIRE(same == 1, "at most one band of each type");
    CheckLength(band.height, "band height");
    for (const TextObject& text : band.objects) {
      CheckLength(text.left, "text left");
      CheckLength(text.top, "text top");
      CheckLength(text.width, "text width");
      CheckLength(text.height, "text height");
      CheckLength(text.frame.width, "frame width");
      FUZZ_REQUIRE(std::isfinite(text.font.size) && text.font.size > 0,
                   "font size " + std::to_string(text.font.size) + " above 0");
      for (std::int64_t row = -1; row < 2; ++row) {
        const ExpressionContext context{&rows, row, 2, 3, "2024-01-31", "12:00:00", "User ID 5"};
        const std::string expanded = ExpandText(text.text, context);
        if (text.text.find('[') == std::string::npos)
          FUZZ_REQUIRE(expanded == text.text, "a text without brackets stays as it is");
      }
      FieldOf(text.text, rows.Name());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  try {
    CheckTemplate(ParseTemplate(xml, "fuzz.fr3"));
  } catch (const TemplateError&) {
    // A clear refusal is a fine answer to a bad file.
  }
  return 0;
}
