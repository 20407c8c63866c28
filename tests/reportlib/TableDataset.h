#pragma once
// Test double of the database's query result: a dataset held in memory, with
// the column kinds the database layer reports.

#include <string>
#include <utility>
#include <vector>

#include "reportlib/engine/Dataset.h"

namespace orvo::test {

class TableDataset : public report::Dataset {
 public:
  struct Column {
    std::string name;
    report::FieldKind kind;
  };

  TableDataset(std::string name, std::vector<Column> columns)
      : columns_(std::move(columns)) {
    SetName(std::move(name));
  }

  void AddRow(std::vector<report::Cell> row) { rows_.push_back(std::move(row)); }

  int ColumnCount() const override { return static_cast<int>(columns_.size()); }
  std::string ColumnName(int c) const override { return columns_.at(c).name; }
  report::FieldKind Kind(int c) const override { return columns_.at(c).kind; }
  std::int64_t RowCount() const override { return static_cast<std::int64_t>(rows_.size()); }
  report::Cell At(std::int64_t r, int c) const override { return rows_.at(r).at(c); }

 private:
  std::vector<Column> columns_;
  std::vector<std::vector<report::Cell>> rows_;
};

}  // namespace orvo::test
