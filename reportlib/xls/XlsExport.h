#pragma once
// The XLS export: the data of the report's dataset as a table, not the
// layout of its pages. Column headings are the template's column titles
// (page header texts marked with column="...") or else the column names;
// rows beyond one sheet continue on further sheets, each with its headings.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reportlib/engine/Dataset.h"

namespace orvo::report {

struct ReportTemplate;
class PreparedReport;

namespace xls {

struct TableColumn {
  int column = 0;  // in the dataset
  std::string title;
  double width = 10;  // characters
};

// The dataset's columns in their order, with the titles and widths the
// template gives them.
std::vector<TableColumn> TableColumns(const ReportTemplate* tpl, const Dataset& dataset);

struct RowRange {
  std::int64_t first = 0;
  std::int64_t count = -1;  // -1: to the last row
};

// The master data rows printed on pages `from` to `to` (1-based, inclusive).
RowRange RowsOfPages(const PreparedReport& prepared, int from, int to);

class XlsExport {
 public:
  // Data rows per sheet: a sheet holds 65,536 rows, one of them headings.
  static constexpr std::int64_t kRowsPerSheet = 65535;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Called now and then with the rows written and the rows to write.
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

  // Writes the file; throws xls::WriteError when it cannot be written.
  void Export(const ReportTemplate* tpl, const Dataset& dataset, const RowRange& rows,
              const std::filesystem::path& file, const Progress& progress = {}) const;

 private:
  std::string name_;
};

}  // namespace xls
}  // namespace orvo::report
