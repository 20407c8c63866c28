#pragma once
// The main window: an MDI parent with the tool bar that opens the child
// windows, the status bar with the current lock, the link status, the lock
// type code and the clock, and the callbacks it hands to the child windows.

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/ui/TForm.h"

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;

namespace Ui {
class TfrmMain;
}

namespace orvo {

class TfrmMain : public TForm<QMainWindow> {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Panel 0 := the link settings of Orvo.ini and whether the lock answered.
  void ShowLinkStatus(bool connected);
  // Panel 3, the first of the bar := the current lock's name.
  void ShowCurrentLock();
  // Reloads the link settings and tests the link to the lock; does nothing
  // while an operation holds the link.
  void ConnectLock();
  // Makes a lock type code the one in force: which Period button the tool
  // bar offers, whether user numbers are shifted, panel 1.
  void ApplyLockType(std::uint16_t code);
  // The child-window rule: false when the window of this name is the active
  // child already; otherwise the active child closes and the result is true.
  // With children open and none active, the window of this name comes to
  // the front (false), or every child closes (true once all have).
  bool MayOpenChild(const QString& name);
  // Starts a new instance of the program and closes this one.
  void ReStartSys();

  // What starts the new instance: QProcess::startDetached of the program
  // itself with no arguments. Tests put a starter of their own here.
  using TStarter = std::function<bool()>;
  void SetStarter(TStarter starter) { starter_ = std::move(starter); }

  // The callbacks handed to child windows.
  TLinkStateProc LinkStateProc();
  TLockTypeProc LockTypeProc();

  QString PanelText(int panel) const;
  QMdiArea* MdiArea() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FormShow() override;
  void FormClose() override;
  void FormPaint();
  void Timer1Timer();
  void btnSystemSettingClick();
  void btnUserInfoClick();
  void btnPeriodClick();
  void btnPeriod2Click();
  void btnLockRecordClick();
  void btnReportClick();
  void btnLanguageClick();
  void btnExitSystemClick();
  void mirefreshClick();
  void miUserReportClick();
  void miLockReportClick();

  // Opens a child window under the child-window rule: creates and shows it
  // maximised (its FormShow runs), hands over what it needs, brings it to
  // the front and names it in pFormName.
  template <class Window, class HandOver>
  void OpenChildWindow(const QString& name, HandOver handOver);
  bool MayOpenBesideInactive(const QString& name);

  void SetDeviceButtonsEnabled(bool enabled);
  void FitLinkStatusPanel();

  std::unique_ptr<Ui::TfrmMain> ui;
  QLabel* panels_[4] = {};
  QMenu* PopupMenu1 = nullptr;
  QMenu* pReport = nullptr;
  QTimer* Timer1 = nullptr;
  TStarter starter_;
};

}  // namespace orvo
