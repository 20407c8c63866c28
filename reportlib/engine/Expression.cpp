/*
 * Expands bracketed expressions in report text: each [name] resolves to a page number, the date,
 * the time, the condition, the row count, or a dataset."column" field of the current row.
 * ExpandText scans left to right for bracket pairs and hands each inside to Resolve; an expression
 * that does not resolve stays in the output as written. FieldOf gives the column name of text that
 * is exactly one field expression of the named dataset.
 */
#include "reportlib/engine/Expression.h"

#include <optional>

#include "reportlib/engine/Dataset.h"

namespace orvo::report {
namespace {

// Only spaces and tabs are trimmed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Splits `dataset."column"` into its two names.
bool SplitField(std::string_view inner, std::string_view& dataset, std::string_view& column) {
  // The first dot splits the names, so a dot may appear in the column name but not in the dataset
  // name.
  const auto dot = inner.find('.');
  if (dot == std::string_view::npos) return false;
  dataset = Trim(inner.substr(0, dot));
  auto quoted = Trim(inner.substr(dot + 1));
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  column = quoted.substr(1, quoted.size() - 2);
  return !dataset.empty() && !column.empty();
}

std::optional<std::string> Resolve(std::string_view inner, const ExpressionContext& c) {
  inner = Trim(inner);
  // The built-in names match without regard to case and are tried before any field, so [page] and
  // [PAGE] both give the page number.
  if (SameName(inner, "Page")) return std::to_string(c.page);
  if (SameName(inner, "TotalPages")) return std::to_string(c.totalPages);
  if (SameName(inner, "Date")) return c.date;
  if (SameName(inner, "Time")) return c.time;
  if (SameName(inner, "Condition")) return c.condition;
  if (SameName(inner, "Count")) return std::to_string(c.dataset ? c.dataset->RowCount() : 0);
  std::string_view datasetName, columnName;
  // nullopt marks an expression as unknown, and ExpandText then copies its brackets unchanged.
  if (!SplitField(inner, datasetName, columnName) || !c.dataset ||
      !SameName(datasetName, c.dataset->Name()))
    return std::nullopt;
  const int column = c.dataset->FindColumn(columnName);
  if (column < 0) return std::nullopt;
  // A known field on a row outside the dataset gives empty text rather than being treated as
  // unknown.
  if (c.row < 0 || c.row >= c.dataset->RowCount()) return std::string();
  return CellText(c.dataset->At(c.row, column), c.dataset->Kind(column));
}

}  // namespace

std::string ExpandText(std::string_view text, const ExpressionContext& context) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto open = text.find('[', pos);
    if (open == std::string_view::npos) break;
    // Nesting is not resolved: in "[[Page]]" the inside is "[Page", which is unknown, so the
    // output is "[[Page]]" unchanged.
    const auto close = text.find(']', open + 1);
    // An unmatched '[' ends the scan, and the rest, including it, is copied at the end.
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    if (auto value = Resolve(text.substr(open + 1, close - open - 1), context))
      out += *value;
    else
      out.append(text.substr(open, close - open + 1));
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

std::string FieldOf(std::string_view text, std::string_view datasetName) {
  text = Trim(text);
  // The whole trimmed text must be one bracketed field; anything else, or a field of another
  // dataset, gives an empty name.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return {};
  std::string_view dataset, column;
  if (!SplitField(text.substr(1, text.size() - 2), dataset, column)) return {};
  if (!SameName(dataset, datasetName)) return {};
  return std::string(column);
}

}  // namespace orvo::report
