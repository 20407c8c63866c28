/*
 * Adapts the library's db::Query to the engine's Dataset interface, mapping column kinds to
 * FieldKind and values to Cell. Column and row counts read 0 while no open query is set. In a
 * date-time column, the database's invalid record time text is shown as the report's own text.
 */
#include "reportlib/library/DbDataset.h"

#include "common/RecTime.h"

namespace orvo::report {

int DbDataset::ColumnCount() const { return IsOpen() ? query_->ColumnCount() : 0; }

std::string DbDataset::ColumnName(int column) const { return query_->ColumnName(column); }

FieldKind DbDataset::Kind(int column) const {
  switch (query_->Kind(column)) {
    case db::ColumnKind::Integer: return FieldKind::Integer;
    case db::ColumnKind::Real: return FieldKind::Real;
    case db::ColumnKind::Text: return FieldKind::Text;
    case db::ColumnKind::DateTime: return FieldKind::DateTime;
    case db::ColumnKind::Boolean: return FieldKind::Boolean;
    // Unknown falls through to the FieldKind::Unknown below.
    case db::ColumnKind::Unknown: break;
  }
  return FieldKind::Unknown;
}

std::int64_t DbDataset::RowCount() const { return IsOpen() ? query_->RowCount() : 0; }

Cell DbDataset::At(std::int64_t row, int column) const {
  const db::Value value = query_->At(row, column);
  // Only a text value equal to kInvalidRecTimeText in a DateTime column is replaced; with no text
  // set it shows unchanged.
  if (value.IsText() && value.AsText() == kInvalidRecTimeText && query_->Kind(column) == db::ColumnKind::DateTime)
    return invalidTimeText_.empty() ? value.AsText() : invalidTimeText_;
  if (value.IsInteger()) return value.AsInteger();
  if (value.IsReal()) return value.AsReal();
  if (value.IsText()) return value.AsText();
  // A value that is neither integer, real nor text gives an empty Cell.
  return {};
}

}  // namespace orvo::report
