#pragma once
// The Period Setting dialog: the operator marks users of the downloaded
// period list (left) into the list of marked users (right) and writes one
// set of three periods to each marked user. The dialog closes when every
// marked user was written; otherwise it stays open and names the users that
// were not, with the reason for each.

#include <QDialog>

#include <memory>

#include "app/ui/QueryList.h"
#include "app/ui/TForm.h"

namespace Ui {
class TfrmPeriodSetting;
}

namespace orvo {

namespace db {
class Query;
}
class TfrmPeriodSetting : public TForm<QDialog> {
  Q_OBJECT

 public:
  explicit TfrmPeriodSetting(QWidget* parent = nullptr);
  ~TfrmPeriodSetting() override;

  // Whether this showing wrote the periods of at least one user.
  bool Written = false;

 private:
  void FormShow() override;
  void DataSource1DataChange();
  void DataSource2DataChange();
  void btnSelectClick();
  void btnUnSelectClick();
  void btnUnSelectAllClick();
  void btnSettingClick();

  void ListSelected();
  void ShowConnectedFail();

  std::unique_ptr<Ui::TfrmPeriodSetting> ui;
  TQueryList periods_;   // the users with their periods
  TQueryList selected_;  // the users marked for the write
  db::Query* qryPeriod;    // periods_'s query
  db::Query* qrySelected;  // selected_'s query
};

}  // namespace orvo
