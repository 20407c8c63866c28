#pragma once
// The User Report window: lists the users of the database by user number
// and name, previews or exports the list, and adds, edits and deletes users
// in the database only (the lock keeps its registrations). Its two output
// buttons are bound the other way round from the other windows: "Export"
// previews, "Print" writes the XLS file. The user id field takes digits
// only, typed or pasted.

#include <QWidget>

#include <memory>

#include "app/ui/QueryList.h"
#include "app/ui/TForm.h"
#include "db/Database.h"

namespace Ui {
class TfrmUserReport;
}

namespace orvo {

class TfrmUserReport : public TForm<QWidget> {
  Q_OBJECT

 public:
  explicit TfrmUserReport(QWidget* parent = nullptr);
  ~TfrmUserReport() override;

  // The listed users.
  db::Query& ReportQuery() { return list_.Query(); }

  // Re-runs the list's statement, or queries as the edits say when there
  // is no list yet.
  void RefreshList();

 private:
  void FormShow() override;
  void btnQueryClick();
  void btnExportClick();
  void btnPrintClick();
  void btnAddClick();
  void btnEditClick();
  void btnDeleteClick();
  void DataSource1DataChange();

  std::unique_ptr<Ui::TfrmUserReport> ui;
  TQueryList list_;
  // What the list was last queried by, in the operator's words, for the
  // printed report.
  QString conditionText_;
};

}  // namespace orvo
