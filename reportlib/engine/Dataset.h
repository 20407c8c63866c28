#pragma once
// A dataset as the report engine sees it: named columns with a kind, and rows
// of values read by index. The report binds its master data band and its
// field expressions to a dataset by the dataset's name ("frxDBDataset1" in
// every template of the system).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orvo::report {

// How a column's values are meant; DateTime values arrive as the text
// "yyyy-MM-dd HH:mm:ss" or as a date-time value (days since 1899-12-30).
enum class FieldKind { Unknown, Integer, Real, Text, DateTime, Boolean };

// One value: null, a whole number, a real number or a UTF-8 text.
using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

class Dataset {
 public:
  virtual ~Dataset() = default;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int column) const = 0;
  virtual FieldKind Kind(int column) const = 0;
  virtual std::int64_t RowCount() const = 0;
  virtual Cell At(std::int64_t row, int column) const = 0;

  // The first column of that name, without regard to ASCII case; -1 when
  // there is none.
  int FindColumn(std::string_view name) const;

 private:
  std::string name_;
};

// ASCII case-insensitive equality, as names of datasets and columns compare.
bool SameName(std::string_view a, std::string_view b);

// A value as a report shows it: numbers in decimal, date-times as
// "yyyy-MM-dd HH:mm:ss", null as an empty text.
std::string CellText(const Cell& cell, FieldKind kind);

// The date-time value (days since 1899-12-30) of a date-time cell, when it
// holds one.
bool CellDateTime(const Cell& cell, double& value);

}  // namespace orvo::report
