#pragma once
// The report template: page set-up and bands of text objects, read from our
// own XML format (reportlib/TEMPLATE-FORMAT.md). Lengths are millimetres.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo::report {

// A template file that exists but cannot be read as a template.
class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PaperSize { A4, Letter };
enum class Orientation { Portrait, Landscape };

struct PageSetup {
  PaperSize paper = PaperSize::A4;
  Orientation orientation = Orientation::Portrait;
  double left = 10, top = 10, right = 10, bottom = 10;  // margins

  double Width() const;   // of the sheet, after orientation
  double Height() const;
  double PrintableWidth() const { return Width() - left - right; }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct FontSpec {
  std::string family;
  double size = 10;  // points
  bool bold = false;
};

struct FrameSpec {
  bool left = false, top = false, right = false, bottom = false;
  double width = 0.2;
  bool Any() const { return left || top || right || bottom; }
};

struct TextObject {
  double left = 0, top = 0, width = 0, height = 0;  // within the band
  FontSpec font;
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Center;
  FrameSpec frame;
  std::string fill;    // "#rrggbb" background, empty for none
  std::string text;    // with expressions in square brackets
  std::string column;  // heading of this dataset column (page header only)
};

enum class BandType { ReportTitle, PageHeader, MasterData, PageFooter, Summary };

struct Band {
  BandType type = BandType::MasterData;
  double height = 0;
  std::string dataset;  // master data: the dataset it repeats over
  std::vector<TextObject> objects;
};

struct ReportTemplate {
  std::string name;
  PageSetup page;
  std::vector<Band> bands;  // at most one of each type

  const Band* Find(BandType type) const;
};

// Reads a template. Throws TemplateError naming the file and what is wrong.
ReportTemplate LoadTemplate(const std::filesystem::path& file);
ReportTemplate ParseTemplate(const std::string& xml, const std::string& origin);

}  // namespace orvo::report
