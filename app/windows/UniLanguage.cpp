/*
 * Runs the Language window. Each showing translates it, resets the selection to the first entry
 * and Chosen to false, then sizes and centres it. OK stores the combo box's index as the language
 * choice, and Cancel only closes.
 */
#include "app/windows/UniLanguage.h"

#include <QScreen>
#include <QShowEvent>

#include "app/store/Settings.h"
#include "app/ui/Translation.h"
#include "app/ui/MessageWindows.h"
#include "ui_UniLanguage.h"

namespace orvo {

TfrmLanguage::TfrmLanguage(QWidget* parent) : TForm(parent), ui(new Ui::TfrmLanguage) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  connect(ui->btnOK, &QPushButton::clicked, this, Handler(this, &TfrmLanguage::btnOKClick));
  connect(ui->btnCancel, &QPushButton::clicked, this, Handler(this, &TfrmLanguage::btnCancelClick));
}

TfrmLanguage::~TfrmLanguage() = default;

void TfrmLanguage::FormShow() {
  TranslateForm(this);
  ui->cbbLanguage->setCurrentIndex(0);
  Chosen = false;
  // The size is fixed at the layout's hint, at least 243 by 91.
  setFixedSize(sizeHint().expandedTo(QSize(243, 91)));
  CentreOnScreen(this);
}

void TfrmLanguage::btnOKClick() {
  ConfigFile->WriteLanguageChoice(static_cast<std::uint8_t>(ui->cbbLanguage->currentIndex()));
  Chosen = true;
  close();
}

void TfrmLanguage::btnCancelClick() { close(); }

}  // namespace orvo
