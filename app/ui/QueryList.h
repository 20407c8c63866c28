#pragma once
// A listed query, with everything a window needs of it: the query (its own,
// or one that lives longer, as the data module's lists), the grid model
// with its column bindings, the watcher that tells the window of a change,
// "has rows", and print and export through the report library. It dies in
// one fixed order (watcher, model, then its own query), so a window needs
// no destructor, parent trick or member order for its list to outlive the
// model: declared after the window's ui, it goes before the grid does.
//
//   TQueryList list_{{{"recordNo", "record no", 60}, {"opTime", "optime", 150}}};
//   list_.ShowIn(*ui->DBGrid1);
//   list_.OnChange([this] { dsRecordDataChange(); });
//   ... list_.HasRows(), list_.Print("lockrecord.fr3"), list_.Query()

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "app/ui/QueryTableModel.h"
#include "db/Database.h"

class QTableView;

namespace orvo {

class TQueryList {
 public:
  // A list over a query of its own, on the program's connection.
  explicit TQueryList(std::vector<ColumnBinding> bindings, const QString& modelName = {});
  // A list over a query that lives longer than the window.
  TQueryList(db::Query& query, std::vector<ColumnBinding> bindings, const QString& modelName = {});
  ~TQueryList();
  TQueryList(const TQueryList&) = delete;
  TQueryList& operator=(const TQueryList&) = delete;

  db::Query& Query() const { return query_; }

  // The grid shows the list (QueryTableModel::ShowIn); FitColumns fits the
  // grid's columns, again once the titles are translated.
  void ShowIn(QTableView& grid);
  void FitColumns();

  // Called, through the handler frame, whenever the list opens, closes or
  // its current row moves. One step per list.
  void OnChange(std::function<void()> step);

  // Open with a row, without counting a list still being fetched.
  bool HasRows() const { return query_.HasRows(); }
  // The rows of the list, for a count panel: 0 while it is closed.
  std::int64_t Count() const { return query_.IsOpen() ? query_.RowCount() : 0; }

  // The list through a report template: previewed for printing, or written
  // as an XLS file, with the condition it was listed by (ReportCondition).
  void Print(const char* templateName, const QString& condition = {}) const;
  void Export(const char* templateName, const QString& condition = {}) const;

 private:
  std::unique_ptr<db::Query> own_;
  db::Query& query_;
  std::unique_ptr<QueryTableModel> model_;
  QTableView* grid_ = nullptr;
  int watcher_ = -1;
};

}  // namespace orvo
