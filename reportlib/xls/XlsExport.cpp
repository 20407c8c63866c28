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

const TextObject* HeadingOf(const ReportTemplate& tpl, std::string_view column) {
  if (const Band* header = tpl.Find(BandType::PageHeader))
    for (const auto& object : header->objects)
      if (SameName(object.column, column)) return &object;
  return nullptr;
}

const TextObject* FieldObjectOf(const ReportTemplate& tpl, std::string_view datasetName,
                                std::string_view column) {
  if (const Band* data = tpl.Find(BandType::MasterData))
    for (const auto& object : data->objects)
      if (SameName(FieldOf(object.text, datasetName), column)) return &object;
  return nullptr;
}

void WriteCell(Biff8Workbook& book, int sheet, int row, int column, const Cell& cell,
               FieldKind kind) {
  if (std::holds_alternative<std::monostate>(cell)) return;
  double value = 0;
  if (kind == FieldKind::DateTime && CellDateTime(cell, value)) {
    book.WriteDateTime(sheet, row, column, value);
  } else if (const auto* i = std::get_if<std::int64_t>(&cell)) {
    if (kind == FieldKind::Boolean)
      book.WriteBoolean(sheet, row, column, *i != 0);
    else
      book.WriteNumber(sheet, row, column, static_cast<double>(*i));
  } else if (const auto* r = std::get_if<double>(&cell)) {
    book.WriteNumber(sheet, row, column, *r);
  } else {
    book.WriteText(sheet, row, column, std::get<std::string>(cell));
  }
}

}  // namespace

std::vector<TableColumn> TableColumns(const ReportTemplate* tpl, const Dataset& dataset) {
  std::vector<TableColumn> columns;
  const int count = std::min(dataset.ColumnCount(), kMaxColumns);
  for (int c = 0; c < count; ++c) {
    TableColumn column;
    column.column = c;
    const std::string name = dataset.ColumnName(c);
    column.title = name;
    column.width = std::max<double>(10, static_cast<double>(name.size()) + 2);
    const TextObject* heading = tpl ? HeadingOf(*tpl, name) : nullptr;
    const TextObject* field = tpl ? FieldObjectOf(*tpl, dataset.Name(), name) : nullptr;
    if (heading) column.title = heading->text;
    if (heading || field) column.width = CharactersOf((heading ? heading : field)->width);
    if (dataset.Kind(c) == FieldKind::DateTime) column.width = std::max(column.width, 20.0);
    columns.push_back(std::move(column));
  }
  return columns;
}

RowRange RowsOfPages(const PreparedReport& prepared, int from, int to) {
  RowRange range{0, 0};
  bool found = false;
  for (int p = std::max(from, 1); p <= std::min(to, prepared.PageCount()); ++p) {
    const auto& page = prepared.PageAt(p - 1);
    if (page.rowCount == 0) continue;
    if (!found) range.first = page.firstRow;
    found = true;
    range.count = page.firstRow + page.rowCount - range.first;
  }
  return range;
}

void XlsExport::Export(const ReportTemplate* tpl, const Dataset& dataset, const RowRange& rows,
                       const std::filesystem::path& file, const Progress& progress) const {
  const auto columns = TableColumns(tpl, dataset);
  const std::int64_t available = dataset.RowCount();
  const std::int64_t first = std::clamp<std::int64_t>(rows.first, 0, available);
  const std::int64_t total =
      rows.count < 0 ? available - first : std::min(rows.count, available - first);

  Biff8Workbook book;
  int sheet = -1;
  int sheetRow = 0;
  auto startSheet = [&] {
    sheet = book.AddSheet("Sheet" + std::to_string(sheet + 2));
    for (std::size_t c = 0; c < columns.size(); ++c) {
      book.SetColumnWidth(sheet, static_cast<int>(c), columns[c].width);
      book.WriteText(sheet, 0, static_cast<int>(c), columns[c].title, CellStyle::Heading);
    }
    sheetRow = 1;
  };
  startSheet();
  for (std::int64_t i = 0; i < total; ++i) {
    if (sheetRow > kRowsPerSheet) startSheet();
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const int column = columns[c].column;
      WriteCell(book, sheet, sheetRow, static_cast<int>(c), dataset.At(first + i, column),
                dataset.Kind(column));
    }
    ++sheetRow;
    if (progress && (i % 1024 == 0)) progress(i, total);
  }
  const Bytes stream = book.Stream();
  SaveWorkbook(file, stream);
  if (progress) progress(total, total);
}

}  // namespace orvo::report::xls
