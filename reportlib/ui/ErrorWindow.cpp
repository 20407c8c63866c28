/*
 * Builds and runs a modal error dialog on the stack: a critical icon beside the message, and one
 * OK button that accepts it. ShowError returns only after the operator closes the window.
 */
#include "reportlib/ui/ErrorWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "reportlib/ui/EngineTexts.h"

namespace orvo::report {

void ShowError(QWidget* parent, const EngineTexts& texts, const QString& what,
               const QString& detail) {
  QDialog dialog(parent);
  dialog.setObjectName("frmReportError");
  dialog.setWindowTitle(texts.errorTitle);
  dialog.setModal(true);

  // The widgets take the dialog as parent, so they are destroyed with it when the function
  // returns.
  auto* icon = new QLabel(&dialog);
  // The icon is drawn at the style's message box size, as a standard message box would show it.
  const int size = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);

  // An empty detail shows the summary alone; otherwise a blank line separates the two.
  auto* message = new QLabel(detail.isEmpty() ? what : what + "\n\n" + detail, &dialog);
  message->setObjectName("lblMessage");
  // The detail is the database's or the file's own words, which may hold a
  // statement with "<" in it: never markup.
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  // The text can be selected, so the operator can copy the detail.
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message->setMinimumWidth(360);

  auto* buttons = new QDialogButtonBox(&dialog);
  auto* ok = buttons->addButton(texts.ok, QDialogButtonBox::AcceptRole);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  // Stretch 1 gives the message all spare width; the icon keeps its own size.
  row->addWidget(message, 1);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(row);
  layout->addWidget(buttons);
  dialog.exec();
}

}  // namespace orvo::report
