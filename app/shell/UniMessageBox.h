#pragma once
// The question window: a question with the buttons Yes and No. Shown
// through AskYesNo (Messages.h), never directly.

#include <QDialog>

#include <memory>

#include "app/shell/HandlerFrame.h"

namespace Ui {
class TfrmMessageBox;
}

namespace orvo {

class TfrmMessageBox : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmMessageBox(QWidget* parent = nullptr);
  ~TfrmMessageBox() override;

  // The question, already in the current language, and the answer: true
  // only when Yes was pressed.
  QString Message;
  bool Answer = false;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormShow();
  void btnYesClick();
  void btnNoClick();

  FirstShow firstShow_;
  std::unique_ptr<Ui::TfrmMessageBox> ui;
};

}  // namespace orvo
