#pragma once
// The XLS export: the report as a table. A title row (the report's title and
// the condition its rows were chosen by), a row of column headings, then one
// row per dataset row. The columns are those the template's master data band
// shows, left to right, headed by the page header texts above them, and
// each cell says what the page prints there, through the same expressions;
// numbers stay numbers and times date cells where the page shows the value
// alone. Without a template the export falls back to every column of the
// dataset under its name. Rows beyond one sheet continue on further sheets,
// each with its title and headings.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reportlib/engine/Dataset.h"

namespace orvo::report {

struct ReportTemplate;
struct TextObject;
class PreparedReport;

namespace xls {

struct TableColumn {
  const TextObject* field = nullptr;    // the master data object; null: a bare dataset column
  const TextObject* heading = nullptr;  // the page header object over it, if any
  int column = -1;                      // the dataset column shown alone, -1 for none
  std::string title;                    // the heading's text as it stands, or the column's name
  double width = 10;  // characters
};

// The table's columns for a template (none: every dataset column) and the
// dataset it prints. Titles are the page header texts as they stand.
std::vector<TableColumn> TableColumns(const ReportTemplate* tpl, const Dataset& dataset);

struct RowRange {
  std::int64_t first = 0;
  std::int64_t count = -1;  // -1: to the last row
};

// The master data rows printed on pages `from` to `to` (1-based, inclusive).
RowRange RowsOfPages(const PreparedReport& prepared, int from, int to);

class XlsExport {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Called now and then with the rows written and the rows to write.
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

  // Writes the prepared report's rows; throws xls::WriteError when the file
  // cannot be written.
  void Export(const PreparedReport& prepared, const RowRange& rows,
              const std::filesystem::path& file, const Progress& progress = {}) const;

 private:
  std::string name_;
};

}  // namespace xls
}  // namespace orvo::report
