#pragma once
// The Lock Report window: lists the backup copy of the locks' records by
// time range (both ends included), user number, name and lock, newest first;
// previews or exports the list; shows it as a chart beside the list; and
// deletes the listed rows from the backup table. It does not talk to the lock. The user id field takes digits only,
// typed or pasted.

#include <QWidget>

#include <memory>
#include <string>

#include "app/ui/QueryList.h"
#include "app/ui/TForm.h"
#include "db/Database.h"

namespace Ui {
class TfrmLockReport;
}

namespace orvo {

class TfrmLockReport : public TForm<QWidget> {
  Q_OBJECT

 public:
  explicit TfrmLockReport(QWidget* parent = nullptr);
  ~TfrmLockReport() override;

  // The listed records.
  db::Query& ReportQuery() { return list_.Query(); }

 private:
  void FormShow() override;
  void btnQueryClick();
  void btnClearClick();
  void btnPrintClick();
  void btnExportClick();
  void btnChartClick();
  void dsRecordDataChange();
  // The lock filter: every lock, or one.
  void ShowLockFilter();

  std::unique_ptr<Ui::TfrmLockReport> ui;
  TQueryList list_;
  // Opens the list of the last query again, noting its rows.
  void OpenList();

  // The last query: its condition without the name, and the name.
  std::string condition_;
  QString name_;
  // The same in the operator's words, for the printed report.
  QString conditionText_;
  // The rows of the list shown (TRecord::ListedBackupRows): Clear DB
  // deletes those and no row stored or renamed into the search since.
  std::string listed_;
};

}  // namespace orvo
