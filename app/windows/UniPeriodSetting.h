#pragma once
// The Period Setting dialog: the operator marks users of the downloaded
// period list (left) into the list of marked users (right) and writes one
// set of three periods to each marked user. The dialog closes when every
// marked user was written; otherwise it stays open and names the users that
// were not, with the reason for each.

#include <QDialog>

#include <memory>

#include "app/ui/TForm.h"

namespace Ui {
class TfrmPeriodSetting;
}

namespace orvo {

namespace db {
class Query;
}
class QueryTableModel;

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
  std::unique_ptr<db::Query> qryPeriod;
  std::unique_ptr<db::Query> qrySelected;
  // The models go before the queries they show.
  std::unique_ptr<QueryTableModel> DataSource1;
  std::unique_ptr<QueryTableModel> DataSource2;
  int watcher1_ = 0;
  int watcher2_ = 0;
};

}  // namespace orvo
