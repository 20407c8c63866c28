/*
 * Loads a template and lays it out against the bound dataset's rows, keeping the result as a
 * PreparedReport. Prepare opens the first page, places one master data band per row when that
 * band's dataset is the bound one, then the summary. PageBuilder decides the page breaks and adds
 * title, headers and footers. Date and time are taken once per Prepare, so every page prints the
 * same moment.
 */
#include "reportlib/engine/Report.h"

#include <QDateTime>

#include <system_error>

#include "reportlib/engine/Dataset.h"

namespace orvo::report {

void Report::Clear() {
  // prepared_ is reset too, so pages laid out from an earlier template never outlive it.
  template_.reset();
  prepared_ = PreparedReport();
}

bool Report::LoadFromFile(const std::filesystem::path& file) {
  Clear();
  std::error_code ec;
  // The report is already cleared here, so a path that is not a regular file, or cannot be
  // checked, gives false with an empty report, and a TemplateError from LoadTemplate leaves it
  // empty as well.
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  Load(LoadTemplate(file));
  return true;
}

void Report::Load(ReportTemplate tpl) {
  Clear();
  template_ = std::make_shared<const ReportTemplate>(std::move(tpl));
}

namespace {

// Fills pages band by band. Every page gets the page header at its top and
// the page footer at its foot; master data rows go on while they fit.
class PageBuilder {
 public:
  explicit PageBuilder(const ReportTemplate& tpl)
      : tpl_(tpl),
        header_(tpl.Find(BandType::PageHeader)),
        footer_(tpl.Find(BandType::PageFooter)),
        bottom_(tpl.page.Height() - tpl.page.bottom - (footer_ ? footer_->height : 0)) {}

  void Place(const Band& band, std::int64_t row = -1) {
    // Breaks only when the band would cross bottom_ and the page already holds a placed band;
    // title and header do not count, so a band taller than a fresh page's room is placed anyway
    // instead of opening empty page after empty page.
    if (pages_.empty() || (y_ + band.height > bottom_ && holdsContent_)) NewPage();
    auto& page = pages_.back();
    page.bands.push_back({&band, y_, row});
    if (row >= 0) {
      if (page.rowCount == 0) page.firstRow = row;
      ++page.rowCount;
    }
    y_ += band.height;
    holdsContent_ = true;
  }

  void NewPage() {
    // The footer closes the previous page at bottom_ before the next opens; Finish closes the last
    // page the same way.
    if (!pages_.empty() && footer_) pages_.back().bands.push_back({footer_, bottom_, -1});
    pages_.emplace_back();
    y_ = tpl_.page.top;
    holdsContent_ = false;
    // The report title goes only on the first page, above the page header.
    if (pages_.size() == 1) {
      if (const auto* title = tpl_.Find(BandType::ReportTitle)) {
        pages_.back().bands.push_back({title, y_, -1});
        y_ += title->height;
      }
    }
    if (header_) {
      pages_.back().bands.push_back({header_, y_, -1});
      y_ += header_->height;
    }
  }

  std::vector<PreparedPage> Finish() {
    if (pages_.empty()) NewPage();
    if (footer_) pages_.back().bands.push_back({footer_, bottom_, -1});
    return std::move(pages_);
  }

 private:
  const ReportTemplate& tpl_;
  const Band* header_;
  const Band* footer_;
  double bottom_;
  std::vector<PreparedPage> pages_;
  double y_ = 0;
  bool holdsContent_ = false;  // a page never breaks before its first band
};

}  // namespace

void Report::Prepare() {
  const QDateTime now = QDateTime::currentDateTime();
  const std::string date = now.toString("yyyy-MM-dd").toStdString();
  const std::string time = now.toString("HH:mm:ss").toStdString();
  if (!template_) {
    // An empty report gets one page without bands.
    prepared_ = PreparedReport(nullptr, dataset_, {PreparedPage{}}, date, time, condition_);
    return;
  }
  PageBuilder builder(*template_);
  // The first page opens before any row, so a dataset without rows still prints title, header,
  // summary and footer.
  builder.NewPage();
  const Band* data = template_->Find(BandType::MasterData);
  // With no master data band, no bound dataset, or a band naming another dataset, no rows are
  // placed.
  if (data && dataset_ && SameName(data->dataset, dataset_->Name())) {
    const std::int64_t rows = dataset_->RowCount();
    for (std::int64_t row = 0; row < rows; ++row) builder.Place(*data, row);
  }
  if (const Band* summary = template_->Find(BandType::Summary)) builder.Place(*summary);
  prepared_ = PreparedReport(template_, dataset_, builder.Finish(), date, time, condition_);
}

}  // namespace orvo::report
