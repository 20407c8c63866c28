#pragma once
// The base of every window of the program, child window or dialog:
//   - FormShow runs once, when the window is first shown, not again when Qt
//     shows it anew (a child window being maximised, a restore from
//     minimised); FormClose runs when it closes; both through RunHandler;
//   - ShowAsChild puts a window into the main window's MDI area, maximised,
//     freeing itself when closed.
// A window's lock operations run through its TLockRunner, which holds the
// window (and its close) while they run.
//
//   class TfrmUserManage : public TForm<QWidget> { Q_OBJECT ... };

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QWidget>

#include "app/ui/HandlerFrame.h"

namespace orvo {

template <class Base>
class TForm : public Base {
 public:
  explicit TForm(QWidget* parent = nullptr) : Base(parent) {}

  // Adds the window to the MDI area as a maximised child window; window and
  // frame free themselves when closed.
  QMdiSubWindow* ShowAsChild(QMdiArea& area) {
    this->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area.addSubWindow(this);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    return sub;
  }

 protected:
  virtual void FormShow() {}
  virtual void FormClose() {}

  void showEvent(QShowEvent* event) override {
    Base::showEvent(event);
    if (event->spontaneous() || shown_) return;
    shown_ = true;
    RunHandler([this] { FormShow(); });
  }

  void closeEvent(QCloseEvent* event) override {
    RunHandler([this] { FormClose(); });
    Base::closeEvent(event);
  }

 private:
  bool shown_ = false;
};

}  // namespace orvo
