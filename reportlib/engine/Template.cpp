/*
 * Reads the XML template into a ReportTemplate. ParseTemplate parses with pugixml and reads the
 * <page> set-up and each <band> with its <text> children through Reader, whose checks throw
 * TemplateError prefixed with the origin. An absent attribute takes its fallback; one that is
 * present but malformed fails. LoadTemplate reads the whole file in binary and passes its content
 * to ParseTemplate with the file name as origin.
 */
#include "reportlib/engine/Template.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "reportlib/engine/Dataset.h"

namespace orvo::report {

double PageSetup::Width() const {
  // Sizes in mm: A4 is 210 by 297, otherwise Letter 215.9 by 279.4; landscape swaps them, so A4
  // landscape is 297 wide.
  const double w = paper == PaperSize::A4 ? 210.0 : 215.9;
  const double h = paper == PaperSize::A4 ? 297.0 : 279.4;
  return orientation == Orientation::Portrait ? w : h;
}

double PageSetup::Height() const {
  const double w = paper == PaperSize::A4 ? 210.0 : 215.9;
  const double h = paper == PaperSize::A4 ? 297.0 : 279.4;
  return orientation == Orientation::Portrait ? h : w;
}

const Band* ReportTemplate::Find(BandType type) const {
  for (const auto& band : bands)
    if (band.type == type) return &band;
  return nullptr;
}

namespace {

// Attribute readers that name the element and attribute in their errors.
class Reader {
 public:
  explicit Reader(std::string origin) : origin_(std::move(origin)) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw TemplateError(origin_ + ": " + what);
  }

  double Length(const pugi::xml_node& node, const char* name, double fallback) const {
    const auto attr = node.attribute(name);
    if (!attr) return fallback;
    const std::string text = attr.value();
    char* end = nullptr;
    errno = 0;
    // A length must be the whole attribute text, a number from 0 to 10000 inclusive: "12.5"
    // passes, while "12mm", "12 ", "-1" and "inf" fail; errno is cleared first so an earlier
    // ERANGE cannot fail a good value.
    const double v = std::strtod(text.c_str(), &end);
    // Written so that NaN, which compares false with everything, fails too.
    if (text.empty() || *end != '\0' || errno != 0 || !(v >= 0 && v <= 10000))
      Fail(std::string("<") + node.name() + "> " + name + "=\"" + text + "\" is not a length in mm");
    return v;
  }

  bool Flag(const pugi::xml_node& node, const char* name, bool fallback) const {
    const auto attr = node.attribute(name);
    if (!attr) return fallback;
    const std::string v = attr.value();
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    // Fail is [[noreturn]], so no return is needed after it.
    Fail(std::string("<") + node.name() + "> " + name + "=\"" + v + "\" is not true or false");
  }

  template <typename E>
  E Choice(const pugi::xml_node& node, const char* name, E fallback,
           std::initializer_list<std::pair<const char*, E>> choices) const {
    const auto attr = node.attribute(name);
    if (!attr) return fallback;
    for (const auto& [word, value] : choices)
      if (SameName(attr.value(), word)) return value;
    Fail(std::string("<") + node.name() + "> " + name + "=\"" + attr.value() + "\" is not known");
  }

 private:
  std::string origin_;
};

FrameSpec ReadFrame(const Reader& r, const pugi::xml_node& node) {
  FrameSpec frame;
  // frameWidth falls back to FrameSpec's 0.2 mm.
  frame.width = r.Length(node, "frameWidth", frame.width);
  // A missing frame attribute reads as empty text and gives no sides; sides only add up, so
  // "none,left" frames the left, and empty pieces as in "left,,top" are skipped.
  std::stringstream sides(node.attribute("frame").value());
  std::string side;
  while (std::getline(sides, side, ',')) {
    if (SameName(side, "all")) {
      frame.left = frame.top = frame.right = frame.bottom = true;
    } else if (SameName(side, "left")) {
      frame.left = true;
    } else if (SameName(side, "top")) {
      frame.top = true;
    } else if (SameName(side, "right")) {
      frame.right = true;
    } else if (SameName(side, "bottom")) {
      frame.bottom = true;
    } else if (!SameName(side, "none") && !side.empty()) {
      r.Fail("<text> frame side \"" + side + "\" is not known");
    }
  }
  return frame;
}

TextObject ReadText(const Reader& r, const pugi::xml_node& node, const FontSpec& defaults) {
  TextObject t;
  t.left = r.Length(node, "left", 0);
  t.top = r.Length(node, "top", 0);
  t.width = r.Length(node, "width", 0);
  t.height = r.Length(node, "height", 0);
  // Each text object starts from the root's font defaults, and each attribute overrides one field.
  t.font = defaults;
  if (const auto family = node.attribute("font")) t.font.family = family.value();
  t.font.size = r.Length(node, "size", defaults.size);
  // Length already rejects values below 0; this rejects 0 itself.
  if (t.font.size <= 0) r.Fail("<text> size must be above 0");
  t.font.bold = r.Flag(node, "bold", defaults.bold);
  t.align = r.Choice(node, "align", HAlign::Left,
                     {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
  t.valign = r.Choice(node, "valign", VAlign::Center,
                      {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}});
  t.frame = ReadFrame(r, node);
  t.fill = node.attribute("fill").value();
  t.column = node.attribute("column").value();
  t.text = node.text().get();
  return t;
}

}  // namespace

ReportTemplate ParseTemplate(const std::string& xml, const std::string& origin) {
  pugi::xml_document doc;
  const auto parsed = doc.load_buffer(xml.data(), xml.size());
  // parsed.offset is the byte offset in xml where parsing failed.
  if (!parsed)
    throw TemplateError(origin + ": not XML (" + parsed.description() + " at byte " +
                        std::to_string(parsed.offset) + ")");
  const Reader r(origin);
  const auto root = doc.child("report");
  // Only a <report> element directly under the document is read.
  if (!root) r.Fail("the root element is not <report>");

  ReportTemplate tpl;
  tpl.name = root.attribute("name").value();
  FontSpec defaults;
  // The root's font defaults to "DejaVu Sans" and its size to 10 points.
  defaults.family = root.attribute("font").as_string("DejaVu Sans");
  defaults.size = r.Length(root, "size", 10);

  // Without a <page> element the PageSetup defaults stand unchecked.
  if (const auto page = root.child("page")) {
    tpl.page.paper = r.Choice(page, "paper", PaperSize::A4,
                              {{"A4", PaperSize::A4}, {"Letter", PaperSize::Letter}});
    tpl.page.orientation =
        r.Choice(page, "orientation", Orientation::Portrait,
                 {{"portrait", Orientation::Portrait}, {"landscape", Orientation::Landscape}});
    tpl.page.left = r.Length(page, "left", tpl.page.left);
    tpl.page.top = r.Length(page, "top", tpl.page.top);
    tpl.page.right = r.Length(page, "right", tpl.page.right);
    tpl.page.bottom = r.Length(page, "bottom", tpl.page.bottom);
    // Margins must leave room: on A4 portrait, left 100 plus right 110 makes 210, the full width,
    // and fails.
    if (tpl.page.left + tpl.page.right >= tpl.page.Width() ||
        tpl.page.top + tpl.page.bottom >= tpl.page.Height())
      r.Fail("<page> margins leave no room");
  }

  for (const auto node : root.children("band")) {
    Band band;
    // An unknown type fails inside Choice; a missing one would fall back to MasterData, so the
    // next line rejects it.
    band.type = r.Choice(node, "type", BandType::MasterData,
                         {{"reportTitle", BandType::ReportTitle},
                          {"pageHeader", BandType::PageHeader},
                          {"masterData", BandType::MasterData},
                          {"pageFooter", BandType::PageFooter},
                          {"summary", BandType::Summary}});
    if (!node.attribute("type")) r.Fail("<band> without type");
    if (tpl.Find(band.type)) r.Fail(std::string("a second <band type=\"") + node.attribute("type").value() + "\">");
    band.height = r.Length(node, "height", 0);
    band.dataset = node.attribute("dataset").value();
    // Only <text> children are read; other child elements are passed over.
    for (const auto text : node.children("text")) band.objects.push_back(ReadText(r, text, defaults));
    tpl.bands.push_back(std::move(band));
  }
  return tpl;
}

ReportTemplate LoadTemplate(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened throws instead of yielding an empty template.
  if (!in) throw TemplateError(file.string() + ": cannot be read");
  std::ostringstream content;
  content << in.rdbuf();
  return ParseTemplate(content.str(), file.string());
}

}  // namespace orvo::report
