#pragma once
// The Language window: the operator chooses the interface language, which
// the program uses from its next start.

#include <QDialog>

#include <memory>

#include "app/ui/TForm.h"

namespace Ui {
class TfrmLanguage;
}

namespace orvo {

class TfrmLanguage : public TForm<QDialog> {
  Q_OBJECT

 public:
  explicit TfrmLanguage(QWidget* parent = nullptr);
  ~TfrmLanguage() override;

  // Whether OK was pressed (and the choice written to Orvo.ini).
  bool Chosen = false;

 private:
  void FormShow() override;
  void btnOKClick();
  void btnCancelClick();

  std::unique_ptr<Ui::TfrmLanguage> ui;
};

}  // namespace orvo
