#pragma once
// The User Manage window: downloads the users registered in the lock,
// lists and queries the users of the database, adds and edits them, deletes
// a user in the database and in the lock (never the last administrator),
// empties the user table, and prints or exports the list. The user id field
// takes digits only, typed or pasted.

#include <QWidget>

#include <memory>

#include "app/store/UserDownload.h"
#include "app/ui/QueryList.h"
#include "app/ui/TForm.h"

class QLabel;

namespace orvo {
class TLockRunner;
}

namespace Ui {
class TfrmUserManage;
}

namespace orvo {

class TfrmUserManage : public TForm<QWidget> {
  Q_OBJECT

 public:
  explicit TfrmUserManage(QWidget* parent = nullptr);
  ~TfrmUserManage() override;

  // Re-runs the list's statement, or lists every user when it has none.
  void RefreshList();

  QString PanelText() const;

 private:
  void FormShow() override;
  void btnDownloadClick();
  void btnDeleteClick();
  void btnEditClick();
  void btnAddClick();
  void btnClearClick();
  void btnQueryClick();
  void btnPrintClick();
  void btnExportClick();
  void dsUserDataChange();

  void ShowProgress();
  void ShowDownloadOutcome(const TUserDownloadResult& result);

  std::unique_ptr<Ui::TfrmUserManage> ui;
  TQueryList list_;
  QLabel* panel_ = nullptr;
  std::unique_ptr<TLockRunner> run_;  // the download and the delete
};

}  // namespace orvo
