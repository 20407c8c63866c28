/*
 * Builds and lays out the notice window. The constructor fixes the text's font and wrapping.
 * FormShow, run on each showing, sizes the window from the text, wraps longer text in a taller
 * panel and centres the button under it.
 */
#include "app/ui/UniShowMessage.h"

#include <QShowEvent>

#include <algorithm>

#include "app/ui/HandlerFrame.h"
#include "app/ui/MessageWindows.h"
#include "ui_UniShowMessage.h"

namespace orvo {

TfrmMessage::TfrmMessage(QWidget* parent) : TForm(parent), ui(new Ui::TfrmMessage) {
  ui->setupUi(this);
  PrepareMessageWindow(this);
  QFont font = ui->pMessage->font();
  font.setPixelSize(16);
  ui->pMessage->setFont(font);
  ui->pMessage->setWordWrap(true);
  connect(ui->btnOK, &QPushButton::clicked, this, Handler(this, &TfrmMessage::btnOKClick));
}

TfrmMessage::~TfrmMessage() = default;

void TfrmMessage::FormShow() {
  setWindowTitle(Title);
  ui->pMessage->SetCaption(Message);

  // Width example: 20 Latin-1 characters give 200 pixels, while a 5-character text gives 50, which
  // is raised to the 130 minimum.
  int width = std::max(MessageTextWidth(Message), 130);
  if (MaxWidth > 0) width = std::min(width, MaxWidth);
  ui->btnOK->setText(ButtonCaption);
  ui->btnOK->move(width / 2 - ui->btnOK->width() / 2, ui->btnOK->y());

  // A text wider than the window wraps; the panel then grows downwards and
  // the button moves with it.
  const int designPanel = 57;
  // The panel's height is the wrapped text's height plus 8, never below its design height of 57.
  // The window adds 42 below it for the button.
  const int panel = std::max(designPanel, ui->pMessage->heightForWidth(width - 8) + 8);
  ui->pMessage->setGeometry(0, 0, width, panel);
  ui->btnOK->move(ui->btnOK->x(), panel + 7);
  setFixedSize(width, panel + 42);
  CentreOnOwner(this);
}

void TfrmMessage::btnOKClick() { close(); }

int MessageTextWidth(const QString& text) {
  int units = 0;
  // Each code point below U+0100 counts one unit and any other counts two: "ab中" gives 4 units, so
  // 40 pixels.
  for (const char32_t c : text.toUcs4()) units += c < 0x100 ? 1 : 2;
  return units * 10;
}

}  // namespace orvo
