#pragma once
// The prepared pages of a report: which band prints where on which page, for
// which row. Texts are expanded when a page is asked for, so preparing a long
// list costs little and the first page shows at once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reportlib/engine/Expression.h"
#include "reportlib/engine/Template.h"

namespace orvo::report {

class Dataset;

struct PlacedBand {
  const Band* band = nullptr;
  double top = 0;          // on the page, mm
  std::int64_t row = -1;   // master data row, -1 for other bands
};

struct PreparedPage {
  std::vector<PlacedBand> bands;
  std::int64_t firstRow = -1;  // master data rows on this page, if any
  std::int64_t rowCount = 0;
};

// A text object of a page, its text expanded, placed on the sheet (mm).
struct PlacedText {
  const TextObject* object = nullptr;
  double left = 0, top = 0, width = 0, height = 0;
  std::string text;
};

class PreparedReport {
 public:
  PreparedReport() = default;
  PreparedReport(std::shared_ptr<const ReportTemplate> tpl, const Dataset* dataset,
                 std::vector<PreparedPage> pages, std::string date, std::string time,
                 std::string condition = {});

  const PageSetup& Page() const;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  const PreparedPage& PageAt(int index) const { return pages_.at(index); }
  const ReportTemplate* Template() const { return template_.get(); }
  const Dataset* BoundDataset() const { return dataset_; }
  const std::string& Condition() const { return condition_; }

  // Every text object of page `index` (0-based), in band order.
  std::vector<PlacedText> Items(int index) const;
  // The texts alone, in the same order.
  std::vector<std::string> Texts(int index) const;
  // One object's text as it prints on page `index` (0-based) for master data
  // row `row` (-1 outside the master data). Everything that shows a report's
  // text asks here, so an export cannot say other than the page.
  std::string TextOf(const TextObject& object, int index, std::int64_t row) const;

 private:
  std::shared_ptr<const ReportTemplate> template_;
  const Dataset* dataset_ = nullptr;
  std::vector<PreparedPage> pages_;
  ExpressionContext Context(int index, std::int64_t row) const;

  std::string date_, time_, condition_;
  PageSetup blankPage_;
};

}  // namespace orvo::report
