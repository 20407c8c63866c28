#pragma once
// The base of every window of the program, child window or dialog:
//   - FormShow runs once, when the window is first shown, not again when Qt
//     shows it anew (a child window being maximised, a restore from
//     minimised); FormClose runs when it closes; both through RunHandler;
//   - ShowAsChild puts a window into the main window's MDI area, maximised,
//     freeing itself when closed;
//   - while the window is busy with an operation that lets the interface
//     process events (a download showing its progress), a close waits until
//     the operation is over, and the main window starts nothing that would
//     close the window under it (AnyBusy).
//
//   class TfrmUserManage : public TForm<QWidget> { Q_OBJECT ... };

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QWidget>

#include "app/ui/HandlerFrame.h"

namespace orvo {

// Whether any window is busy with an operation (TForm::TBusy).
bool AnyFormBusy();

namespace detail {
void CountBusyForm(int delta);
}  // namespace detail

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

  bool IsBusy() const { return busy_ > 0; }

 protected:
  virtual void FormShow() {}
  virtual void FormClose() {}
  // Told when the window becomes busy and when it is free again: the
  // controls that could start a second operation follow it.
  virtual void BusyChanged(bool /*busy*/) {}

  // Holds the window busy for one operation.
  class TBusy {
   public:
    explicit TBusy(TForm& form) : form_(form) {
      if (form_.busy_++ == 0) form_.BusyChanged(true);
      detail::CountBusyForm(+1);
    }
    ~TBusy() {
      detail::CountBusyForm(-1);
      if (--form_.busy_ == 0) {
        form_.BusyChanged(false);
        form_.CloseIfHeldBack();
      }
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

   private:
    TForm& form_;
  };

  void showEvent(QShowEvent* event) override {
    Base::showEvent(event);
    if (event->spontaneous() || shown_) return;
    shown_ = true;
    RunHandler([this] { FormShow(); });
  }

  void closeEvent(QCloseEvent* event) override {
    if (IsBusy()) {
      // Closing would free the window under the running operation.
      closeHeldBack_ = true;
      event->ignore();
      return;
    }
    RunHandler([this] { FormClose(); });
    Base::closeEvent(event);
  }

 private:
  void CloseIfHeldBack() {
    if (!closeHeldBack_) return;
    closeHeldBack_ = false;
    QWidget* window = qobject_cast<QMdiSubWindow*>(this->parentWidget());
    if (!window) window = this;
    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
  }

  bool shown_ = false;
  int busy_ = 0;
  bool closeHeldBack_ = false;
};

}  // namespace orvo
