/*
 * Lays out a label and a line edit side by side with no margins or spacing, the edit taking the
 * spare width. The properties pass through to the two children.
 */
#include "app/ui/widgets/TLabeledEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace orvo {

TLabeledEdit::TLabeledEdit(QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), edit_(new QLineEdit(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  label_->setBuddy(edit_);
  row->addWidget(label_);
  row->addWidget(edit_, 1);
  // Focus given to the component goes to the edit.
  setFocusProxy(edit_);
}

QString TLabeledEdit::labelText() const { return label_->text(); }
void TLabeledEdit::setLabelText(const QString& caption) { label_->setText(caption); }

QString TLabeledEdit::text() const { return edit_->text(); }
void TLabeledEdit::setText(const QString& text) { edit_->setText(text); }

void TLabeledEdit::setDigitsOnly(bool on) {
  digitsOnly_ = on;
  // The pattern allows zero digits, so an empty text still passes.
  edit_->setValidator(on ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_)
                         : nullptr);
}

}  // namespace orvo
