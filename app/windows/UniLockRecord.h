#pragma once
// The Lock Record window: downloads the lock's unlock records into the
// working table (by range or all of them; of the current lock or of every
// lock of the site, one after another), lists them with the lock read,
// prints or exports the list, and erases the records in the lock.

#include <QWidget>

#include <memory>
#include <vector>

#include "app/store/RecordDownload.h"
#include "app/ui/QueryList.h"
#include "app/ui/TForm.h"

class QLabel;

namespace orvo {
class TLockRunner;
}

namespace Ui {
class TfrmLockRecord;
}

namespace orvo {

class TfrmLockRecord : public TForm<QWidget> {
  Q_OBJECT

 public:
  explicit TfrmLockRecord(QWidget* parent = nullptr);
  ~TfrmLockRecord() override;

  QString PanelText(int panel) const;

 private:
  void FormShow() override;
  void btnDownloadClick();
  void btnClearRecordClick();
  void btnPrintClick();
  void btnExportClick();
  void rbSomePartClick();
  void rbAllClick();
  void dsRecordDataChange();

  void ShowProgress(const TBlockProgress& progress);
  void ShowDownloadOutcome(const TRecordDownloadResult& result);
  // A download of every lock: the lock it reads now, and the outcome of all.
  void ShowLockStart(const TSiteLock& lock, int index, int count);
  static void ShowEveryLockOutcome(const std::vector<TLockDownload>& locks);
  // Panel 1: the current lock's remembered next record number.
  void ShowLastRecord();
  void SetPanel(int panel, const QString& text);

  std::unique_ptr<Ui::TfrmLockRecord> ui;
  TQueryList list_;
  QLabel* panels_[3] = {};
  std::unique_ptr<TLockRunner> run_;  // the download and the clear
  qint64 listShownAt_ = -1;  // when the grid last followed a download (ms)
  std::int64_t listedThrough_ = -1;  // the last working-table row id listed
  QString lockLine_;  // "lock 2/3: <name>" while every lock is read
};

}  // namespace orvo
