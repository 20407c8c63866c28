/*
 * A yes/no message dialog. On its first showing, it clears Answer, shows Message wrapped across
 * its width and centres itself on its owner. Only the yes button sets Answer to true, so a close
 * by any other means leaves it false.
 */
#include "app/ui/UniMessageBox.h"

#include <QShowEvent>

#include "app/ui/HandlerFrame.h"
#include "app/ui/MessageWindows.h"
#include "ui_UniMessageBox.h"

namespace orvo {

TfrmMessageBox::TfrmMessageBox(QWidget* parent) : TForm(parent), ui(new Ui::TfrmMessageBox) {
  ui->setupUi(this);
  PrepareMessageWindow(this);
  ui->pMSG->setWordWrap(true);
  connect(ui->btnYes, &QPushButton::clicked, this, Handler(this, &TfrmMessageBox::btnYesClick));
  connect(ui->btnNo, &QPushButton::clicked, this, Handler(this, &TfrmMessageBox::btnNoClick));
}

TfrmMessageBox::~TfrmMessageBox() = default;

void TfrmMessageBox::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ui->pMSG->resize(width(), ui->pMSG->height());  // the panel follows the width
}

void TfrmMessageBox::FormShow() {
  Answer = false;
  ui->pMSG->SetCaption(Message);
  CentreOnOwner(this);
  // With DefaultNo set, Enter answers no, because yes loses auto-default while no takes default
  // and focus.
  if (DefaultNo) {
    ui->btnYes->setAutoDefault(false);
    ui->btnNo->setDefault(true);
    ui->btnNo->setFocus();
  }
}

void TfrmMessageBox::btnYesClick() {
  Answer = true;
  close();
}

void TfrmMessageBox::btnNoClick() { close(); }

}  // namespace orvo
