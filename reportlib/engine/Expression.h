#pragma once
// Expressions in a text object's text: [Page], [TotalPages], [Date], [Time],
// [Count], [Condition] and [<dataset>."<column>"]. Names compare without regard to case.
// A bracketed text that is none of these stays as it stands, so a mistake in
// a template shows on the page instead of vanishing.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo::report {

class Dataset;

struct ExpressionContext {
  const Dataset* dataset = nullptr;
  std::int64_t row = -1;  // the master data row a band prints, -1 outside it
  int page = 1;           // 1-based
  int totalPages = 1;
  std::string date;  // "yyyy-MM-dd", fixed when the report was prepared
  std::string time;  // "HH:mm:ss"
  std::string condition;  // what the rows were chosen by, in the caller's words
};

std::string ExpandText(std::string_view text, const ExpressionContext& context);

// The dataset column a text consisting only of one field expression shows,
// or an empty text.
std::string FieldOf(std::string_view text, std::string_view datasetName);

}  // namespace orvo::report
