/*
 * Turns the laid-out pages into printable text when a page is asked for. Items walks a page's
 * placed bands and each band's text objects, shifts them by the left margin and the band's top,
 * and expands every text through one ExpressionContext from Context. TextOf expands a single
 * object through the same Context, so page number, total pages, date, time and condition agree on
 * both paths.
 */
#include "reportlib/engine/PreparedReport.h"

#include "reportlib/engine/Expression.h"

namespace orvo::report {

PreparedReport::PreparedReport(std::shared_ptr<const ReportTemplate> tpl, const Dataset* dataset,
                               std::vector<PreparedPage> pages, std::string date,
                               std::string time, std::string condition)
    : template_(std::move(tpl)),
      dataset_(dataset),
      pages_(std::move(pages)),
      date_(std::move(date)),
      time_(std::move(time)),
      condition_(std::move(condition)) {}

const PageSetup& PreparedReport::Page() const {
  // Without a template, as in a default-constructed report or one prepared from an empty report,
  // the default margins and A4 portrait of blankPage_ stand in.
  return template_ ? template_->page : blankPage_;
}

ExpressionContext PreparedReport::Context(int index, std::int64_t row) const {
  ExpressionContext context;
  context.dataset = dataset_;
  context.row = row;
  // index is 0-based and [Page] is 1-based, so page index 2 prints as 3.
  context.page = index + 1;
  context.totalPages = PageCount();
  context.date = date_;
  context.time = time_;
  context.condition = condition_;
  return context;
}

std::string PreparedReport::TextOf(const TextObject& object, int index, std::int64_t row) const {
  return ExpandText(object.text, Context(index, row));
}

std::vector<PlacedText> PreparedReport::Items(int index) const {
  // at throws std::out_of_range for an index outside the pages.
  const auto& page = pages_.at(index);
  // The context is built once per page, and only row changes per band, so each band's texts see
  // its own master data row, or -1 for title, header, footer and summary.
  ExpressionContext context = Context(index, -1);

  std::vector<PlacedText> items;
  const double left = Page().left;
  for (const auto& placed : page.bands) {
    context.row = placed.row;
    for (const auto& object : placed.band->objects) {
      PlacedText item;
      item.object = &object;
      item.left = left + object.left;
      item.top = placed.top + object.top;
      item.width = object.width;
      item.height = object.height;
      item.text = ExpandText(object.text, context);
      items.push_back(std::move(item));
    }
  }
  return items;
}

std::vector<std::string> PreparedReport::Texts(int index) const {
  std::vector<std::string> texts;
  for (auto& item : Items(index)) texts.push_back(std::move(item.text));
  return texts;
}

}  // namespace orvo::report
