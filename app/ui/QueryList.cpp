/*
 * Ties one query to its grid model, its change watcher and its report output for one window. The
 * first constructor makes and owns a query on the data module's connection, while the second
 * borrows a query that lives longer. Teardown runs watcher, then model, then owned query, because
 * the model watches the query it reads.
 */
#include "app/ui/QueryList.h"

#include "app/store/UniData.h"
#include "app/ui/HandlerFrame.h"
#include "app/ui/ReportOutput.h"

namespace orvo {

// own_ is initialised before query_ binds to *own_, which holds only because own_ is declared
// first in the class.
TQueryList::TQueryList(std::vector<ColumnBinding> bindings, const QString& modelName)
    : own_(std::make_unique<db::Query>(Data().ADOConn())), query_(*own_), model_(std::make_unique<QueryTableModel>(query_)) {
  model_->setObjectName(modelName);
  model_->SetBindings(std::move(bindings));
}

TQueryList::TQueryList(db::Query& query, std::vector<ColumnBinding> bindings, const QString& modelName)
    : query_(query), model_(std::make_unique<QueryTableModel>(query_)) {
  model_->setObjectName(modelName);
  model_->SetBindings(std::move(bindings));
}

TQueryList::~TQueryList() {
  if (watcher_ >= 0) query_.RemoveWatcher(watcher_);
  // The model goes before own_ since its destructor removes its own watcher from that query.
  model_.reset();
  own_.reset();
}

void TQueryList::ShowIn(QTableView& grid) {
  grid_ = &grid;
  model_->ShowIn(grid);
}

void TQueryList::FitColumns() {
  if (grid_) model_->FitColumns(*grid_);
}

void TQueryList::OnChange(std::function<void()> step) {
  // A new step replaces the earlier watcher, so a list keeps at most one.
  if (watcher_ >= 0) query_.RemoveWatcher(watcher_);
  watcher_ = query_.AddWatcher([step = std::move(step)] { RunHandler(step); });
}

void TQueryList::Print(const char* templateName, const QString& condition) const {
  RunReport(query_, templateName, TReportOutput::Preview, condition);
}

void TQueryList::Export(const char* templateName, const QString& condition) const {
  RunReport(query_, templateName, TReportOutput::Xls, condition);
}

}  // namespace orvo
