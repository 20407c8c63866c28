/*
 * Turns the prepared report's bound dataset into a BIFF8 workbook and saves it. TableColumns takes
 * the columns from the template's master data band, or from the dataset when that gives none, and
 * TitleRowOf takes the texts of the title band. Export writes the title row, the heading row and
 * one row per dataset row into a Biff8Workbook, starting a new sheet whenever one is full, then
 * hands the stream to SaveWorkbook. A cell with a dataset column is tried as a typed value first;
 * otherwise its text is expanded for the page its row prints on, which PageOfRow tracks and which
 * needs the rows in ascending order.
 */
#include "reportlib/xls/XlsExport.h"

#include <algorithm>

#include "reportlib/engine/Expression.h"
#include "reportlib/engine/PreparedReport.h"
#include "reportlib/engine/Template.h"
#include "reportlib/xls/Biff8Workbook.h"
#include "reportlib/xls/XlsFile.h"

namespace orvo::report::xls {
namespace {

// A character of Excel's default font is about 1.9 mm wide on paper.
double CharactersOf(double mm) { return mm / 1.9 + 1; }

// An empty string counts as blank too, since find_first_not_of then returns npos.
bool Blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The heading a page header gives a master data object: the one marked as
// its column's heading, else the one that stands over most of its width.
const TextObject* HeadingOf(const Band* header, const TextObject& field, std::string_view column) {
  if (!header) return nullptr;
  // A header object marked with the same column wins wherever it stands.
  if (!column.empty())
    for (const auto& object : header->objects)
      if (SameName(object.column, column)) return &object;
  const TextObject* best = nullptr;
  double most = 0;
  for (const auto& object : header->objects) {
    // Overlap on the page: an object from 10 to 40 mm over a field from 30 to 60 mm shares 40 - 30
    // = 10; disjoint objects give a negative value and are never chosen, and on a tie the first
    // object stays.
    const double shared = std::min(object.left + object.width, field.left + field.width) -
                          std::max(object.left, field.left);
    if (shared > most && !Blank(object.text)) {
      most = shared;
      best = &object;
    }
  }
  return best;
}

std::vector<TableColumn> DatasetColumns(const Dataset& dataset) {
  std::vector<TableColumn> columns;
  // Dataset columns beyond 256 are dropped.
  const int count = std::min(dataset.ColumnCount(), kMaxColumns);
  for (int c = 0; c < count; ++c) {
    TableColumn column;
    column.column = c;
    column.title = dataset.ColumnName(c);
    // At least 10 characters, or the title's length in bytes plus 2.
    column.width = std::max<double>(10, static_cast<double>(column.title.size()) + 2);
    // 20 characters leave room for the 19 of "yyyy-mm-dd hh:mm:ss".
    if (dataset.Kind(c) == FieldKind::DateTime) column.width = std::max(column.width, 20.0);
    columns.push_back(std::move(column));
  }
  return columns;
}

// The printing objects of the master data band, left to right; frames and
// lines without text are no column.
std::vector<TableColumn> TemplateColumns(const ReportTemplate& tpl, const Dataset& dataset) {
  std::vector<TableColumn> columns;
  const Band* data = tpl.Find(BandType::MasterData);
  if (!data) return columns;
  const Band* header = tpl.Find(BandType::PageHeader);
  for (const auto& object : data->objects) {
    if (Blank(object.text)) continue;
    TableColumn column;
    column.field = &object;
    const std::string name = FieldOf(object.text, dataset.Name());
    // No field name leaves the column without a dataset column, so every cell goes through TextOf.
    column.column = name.empty() ? -1 : dataset.FindColumn(name);
    column.heading = HeadingOf(header, object, name);
    column.title = column.heading ? column.heading->text : name;
    // A field 38 mm wide gives 38 / 1.9 + 1 = 21 characters.
    column.width = CharactersOf(column.heading ? column.heading->width : object.width);
    if (column.column >= 0 && dataset.Kind(column.column) == FieldKind::DateTime)
      column.width = std::max(column.width, 20.0);
    columns.push_back(std::move(column));
  }
  // Every column here has a field; the stable sort keeps band order for objects that start at the
  // same left edge.
  std::stable_sort(columns.begin(), columns.end(), [](const TableColumn& a, const TableColumn& b) {
    return a.field->left < b.field->left;
  });
  // Cutting after the sort drops the rightmost columns.
  if (columns.size() > static_cast<std::size_t>(kMaxColumns)) columns.resize(kMaxColumns);
  return columns;
}

// A value the page shows alone keeps its type: whole and real numbers as
// numbers, a date-time as a date cell formatted as the page prints it. Null
// leaves the cell empty.
bool WriteTypedCell(Biff8Workbook& book, int sheet, int row, int column, const Cell& cell,
                    FieldKind kind) {
  // Returning true for null makes the caller write nothing, so the cell stays empty.
  if (std::holds_alternative<std::monostate>(cell)) return true;
  if (kind == FieldKind::DateTime) {
    double value = 0;
    // False sends the caller on to write the value as text.
    if (!CellDateTime(cell, value)) return false;
    book.WriteDateTime(sheet, row, column, value);
    return true;
  }
  // Text columns, and any value that is neither a whole nor a real number, fall back to text.
  if (kind == FieldKind::Text) return false;
  if (const auto* i = std::get_if<std::int64_t>(&cell)) {
    book.WriteNumber(sheet, row, column, static_cast<double>(*i));
    return true;
  }
  if (const auto* r = std::get_if<double>(&cell)) {
    book.WriteNumber(sheet, row, column, *r);
    return true;
  }
  return false;
}

// The report's title row: its title (the largest text of the title band)
// and the condition, each as the first page prints it. Empty when the
// template has neither.
struct TitleRow {
  std::string title, condition;
  bool Empty() const { return title.empty() && condition.empty(); }
};

bool MentionsCondition(std::string_view text) {
  std::string lower(text);
  // Only ASCII letters are lowered, which is enough to match "[Condition]" in any case.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return lower.find("[condition]") != std::string::npos;
}

TitleRow TitleRowOf(const PreparedReport& prepared) {
  TitleRow row;
  const ReportTemplate* tpl = prepared.Template();
  const Band* band = tpl ? tpl->Find(BandType::ReportTitle) : nullptr;
  if (!band) return row;
  const TextObject* title = nullptr;
  for (const auto& object : band->objects) {
    if (Blank(object.text)) continue;
    if (MentionsCondition(object.text)) {
      // Condition texts are left out when the report has no condition; several are joined with a
      // space.
      if (prepared.Condition().empty()) continue;
      if (!row.condition.empty()) row.condition += ' ';
      row.condition += prepared.TextOf(object, 0, -1);
    } else if (!title || object.font.size > title->font.size) {
      title = &object;
    }
  }
  if (title) row.title = prepared.TextOf(*title, 0, -1);
  return row;
}

// Walks the prepared pages along with the rows, so that each row's texts are
// expanded for the page it prints on.
class PageOfRow {
 public:
  explicit PageOfRow(const PreparedReport& prepared) : prepared_(prepared) {}
  int operator()(std::int64_t row) {
    // The page only moves forward: with pages starting at rows 0 and 30, 30 rows each, row 45
    // gives page 1. Rows past the last page stay on the last page.
    while (page_ + 1 < prepared_.PageCount() &&
           prepared_.PageAt(page_).firstRow + prepared_.PageAt(page_).rowCount <= row)
      ++page_;
    return page_;
  }

 private:
  const PreparedReport& prepared_;
  int page_ = 0;
};

}  // namespace

std::vector<TableColumn> TableColumns(const ReportTemplate* tpl, const Dataset& dataset) {
  auto columns = tpl ? TemplateColumns(*tpl, dataset) : std::vector<TableColumn>{};
  // No template, no master data band, or only blank objects: every dataset column instead.
  return columns.empty() ? DatasetColumns(dataset) : columns;
}

RowRange RowsOfPages(const PreparedReport& prepared, int from, int to) {
  RowRange range{0, 0};
  bool found = false;
  // Pages are 1-based and clamped to those that exist; pages without rows are skipped. Pages
  // starting at rows 30 and 60 with 30 and 25 rows give {30, 55}; no rows at all give {0, 0}.
  for (int p = std::max(from, 1); p <= std::min(to, prepared.PageCount()); ++p) {
    const auto& page = prepared.PageAt(p - 1);
    if (page.rowCount == 0) continue;
    if (!found) range.first = page.firstRow;
    found = true;
    range.count = page.firstRow + page.rowCount - range.first;
  }
  return range;
}

void XlsExport::Export(const PreparedReport& prepared, const RowRange& rows,
                       const std::filesystem::path& file, const Progress& progress) const {
  const Dataset* dataset = prepared.BoundDataset();
  const auto columns = dataset ? TableColumns(prepared.Template(), *dataset) : std::vector<TableColumn>{};
  const std::int64_t available = dataset ? dataset->RowCount() : 0;
  // The start is clamped into the dataset; a negative count means every row from there on, and a
  // larger one is cut to what remains.
  const std::int64_t first = std::clamp<std::int64_t>(rows.first, 0, available);
  const std::int64_t total =
      rows.count < 0 ? available - first : std::min(rows.count, available - first);
  const TitleRow title = TitleRowOf(prepared);
  // With a title row the headings move down to the second row.
  const int headRows = title.Empty() ? 1 : 2;

  Biff8Workbook book;
  int sheet = -1;
  int sheetRow = 0;
  auto startSheet = [&] {
    // The sheet index starts at -1, so the names run Sheet1, Sheet2 and so on.
    sheet = book.AddSheet("Sheet" + std::to_string(sheet + 2));
    if (!title.Empty()) {
      book.WriteText(sheet, 0, 0, title.title, CellStyle::Heading);
      // The condition goes in the second column of the title row.
      if (!title.condition.empty()) book.WriteText(sheet, 0, 1, title.condition);
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const TableColumn& column = columns[c];
      book.SetColumnWidth(sheet, static_cast<int>(c), column.width);
      book.WriteText(sheet, headRows - 1, static_cast<int>(c),
                     column.heading ? prepared.TextOf(*column.heading, 0, -1) : column.title,
                     CellStyle::Heading);
    }
    sheetRow = headRows;
  };
  startSheet();
  PageOfRow pageOf(prepared);
  for (std::int64_t i = 0; i < total; ++i) {
    // A full sheet (65536 rows) is followed by a new one with its own title and headings.
    if (sheetRow >= kMaxRows) startSheet();
    const std::int64_t row = first + i;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const TableColumn& column = columns[c];
      const int at = static_cast<int>(c);
      // Bare dataset columns always get here, so when the typed write fails their text comes from
      // CellText.
      if (column.column >= 0 &&
          WriteTypedCell(book, sheet, sheetRow, at, dataset->At(row, column.column),
                         dataset->Kind(column.column)))
        continue;
      const std::string text = column.field ? prepared.TextOf(*column.field, pageOf(row), row)
                                            : CellText(dataset->At(row, column.column),
                                                       dataset->Kind(column.column));
      book.WriteText(sheet, sheetRow, at, text);
    }
    ++sheetRow;
    // Progress is reported at rows 0, 1024, 2048 and so on, and once more with total after the
    // file is saved.
    if (progress && (i % 1024 == 0)) progress(i, total);
  }
  const Bytes stream = book.Stream();
  // A WriteError thrown here skips the last progress call.
  SaveWorkbook(file, stream);
  if (progress) progress(total, total);
}

}  // namespace orvo::report::xls
