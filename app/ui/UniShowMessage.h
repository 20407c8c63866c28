#pragma once
// The notice window: a title, a text and one button. Shown through
// ShowNotice and its relatives (Messages.h), never directly.

#include <QDialog>

#include <memory>

#include "app/ui/TForm.h"

namespace Ui {
class TfrmMessage;
}

namespace orvo {

class TfrmMessage : public TForm<QDialog> {
  Q_OBJECT

 public:
  explicit TfrmMessage(QWidget* parent = nullptr);
  ~TfrmMessage() override;

  // The texts to show, already in the current language.
  QString Title;
  QString Message;
  QString ButtonCaption;
  // The widest the window may grow, 0 for no limit; a longer text wraps.
  int MaxWidth = 0;

 private:
  void FormShow() override;
  void btnOKClick();

  std::unique_ptr<Ui::TfrmMessage> ui;
};

// The width rule of the message windows: 10 pixels per character, a
// character outside Latin-1 (Chinese) counting as two.
int MessageTextWidth(const QString& text);

}  // namespace orvo
