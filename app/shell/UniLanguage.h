#pragma once
// The Language window: the operator chooses the interface language, which
// the program uses from its next start.

#include <QDialog>

#include <memory>

#include "app/shell/HandlerFrame.h"

namespace Ui {
class TfrmLanguage;
}

namespace orvo {

class TfrmLanguage : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmLanguage(QWidget* parent = nullptr);
  ~TfrmLanguage() override;

  // Whether OK was pressed (and the choice written to Orvo.ini).
  bool Chosen = false;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void btnOKClick();
  void btnCancelClick();

  FirstShow firstShow_;
  std::unique_ptr<Ui::TfrmLanguage> ui;
};

}  // namespace orvo
