#pragma once
// The dataset "frxDBDataset1": the rows of the library's query, read from the
// database as the report asks for them.

#include <string>

#include "db/Database.h"
#include "reportlib/engine/Dataset.h"

namespace orvo::report {

class DbDataset : public Dataset {
 public:
  // The query whose rows this dataset shows; it may be closed.
  void SetQuery(const db::Query* query) { query_ = query; }
  // What a date-time column shows for the lock's invalid record time
  // (common/RecTime.h): the engine's text in the report's language.
  void SetInvalidTimeText(std::string text) { invalidTimeText_ = std::move(text); }

  int ColumnCount() const override;
  std::string ColumnName(int column) const override;
  FieldKind Kind(int column) const override;
  std::int64_t RowCount() const override;
  Cell At(std::int64_t row, int column) const override;

 private:
  bool IsOpen() const { return query_ && query_->IsOpen(); }

  const db::Query* query_ = nullptr;
  std::string invalidTimeText_;
};

}  // namespace orvo::report
