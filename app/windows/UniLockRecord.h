#pragma once
// The Lock Record window: downloads the lock's unlock records into the
// working table (by range or all of them), lists them, prints or exports the
// list, and erases the records in the lock.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "app/shell/HandlerFrame.h"

class QLabel;

namespace Ui {
class TfrmLockRecord;
}

namespace orvo {

class QueryTableModel;

class TfrmLockRecord : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmLockRecord(QWidget* parent = nullptr);
  ~TfrmLockRecord() override;

  // Set by the main window: told after a download or an erase whether the
  // link to the lock opened.
  TLinkStateProc OnLinkState;

  QString PanelText(int panel) const;

  // The report call and template for a language choice: the Chinese build
  // (Folian) with chs/lockrecord.fr3 for 0, the English build (Vellum) with
  // eng/lockrecord.fr3 for any other value.
  using TReportCall = void (*)(const char* sql, const char* templatePath);
  struct TReportCalls {
    TReportCall show;
    TReportCall exportXls;
  };
  static TReportCalls ReportCallsFor(std::uint8_t languageChoice);
  static QString TemplatePathFor(std::uint8_t languageChoice);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();
  void FormClose();
  void btnDownloadClick();
  void btnClearRecordClick();
  void btnPrintClick();
  void btnExportClick();
  void rbSomePartClick();
  void rbAllClick();
  void dsRecordDataChange();

  // What happens between the opened link and the outcome of a download.
  struct TDownload;
  std::uint8_t DownloadBlocks(TDownload& d);
  void ShowDownloadOutcome(std::uint8_t status, const TDownload& d);
  void Backup();
  void RunReport(TReportCall TReportCalls::*call);
  void ShowConnectedFail();

  // While a lock operation runs, the controls that could start another one
  // are disabled and a close is held back until it ends.
  class TBusy;
  void SetBusy(bool busy);
  void SetPanel(int panel, const QString& text);
  void FitColumns();
  void Repaint();

  FirstShow firstShow_;
  std::unique_ptr<Ui::TfrmLockRecord> ui;
  QueryTableModel* dsRecord = nullptr;
  QLabel* panels_[3] = {};
  int watcher_ = 0;
  bool busy_ = false;
  bool closeHeldBack_ = false;
};

}  // namespace orvo
