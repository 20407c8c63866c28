#pragma once
// The question window: a question with the buttons Yes and No. Shown
// through AskYesNo (Messages.h), never directly.

#include <QDialog>

#include <memory>

#include "app/ui/TForm.h"

namespace Ui {
class TfrmMessageBox;
}

namespace orvo {

class TfrmMessageBox : public TForm<QDialog> {
  Q_OBJECT

 public:
  explicit TfrmMessageBox(QWidget* parent = nullptr);
  ~TfrmMessageBox() override;

  // The question, already in the current language, and the answer: true
  // only when Yes was pressed.
  QString Message;
  bool Answer = false;
  // The focus and the Enter key on No rather than Yes.
  bool DefaultNo = false;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormShow() override;
  void btnYesClick();
  void btnNoClick();

  std::unique_ptr<Ui::TfrmMessageBox> ui;
};

}  // namespace orvo
