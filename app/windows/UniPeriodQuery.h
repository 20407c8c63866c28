#pragma once
// The Period Query window: downloads the periods of a range of user ids from
// the lock and lists them, and opens the two period setting dialogs (the
// marked users, the whole lock). A long range shows its progress and can
// be stopped; the rows read until then stay listed.

#include <QWidget>

#include <memory>

#include "app/store/UniPeriod.h"
#include "app/ui/QueryList.h"
#include "app/ui/TForm.h"

namespace Ui {
class TfrmPeriodQuery;
}

namespace orvo {

class TLockRunner;

class TfrmPeriodQuery : public TForm<QWidget> {
  Q_OBJECT

 public:
  explicit TfrmPeriodQuery(QWidget* parent = nullptr);
  ~TfrmPeriodQuery() override;

 private:
  void FormShow() override;
  void btnQueryClick();
  void btnAllClick();
  void btnSettingClick();
  void DataSource1DataChange();

  bool ShowProgress(const TPeriodDownloadProgress& progress);
  void AskToRefresh();

  std::unique_ptr<Ui::TfrmPeriodQuery> ui;
  TQueryList list_;
  db::Query* qryPeriod;  // the list's query
  std::unique_ptr<TLockRunner> run_;  // the download
  int listedFound_ = 0;       // rows the grid showed during the download
  qint64 listShownAt_ = -1;   // when the grid last followed the download (ms)
};

}  // namespace orvo
