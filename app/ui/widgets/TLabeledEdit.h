#pragma once
// A line edit with its label on the left, one component.

#include <QWidget>

class QLabel;
class QLineEdit;

namespace orvo {

class TLabeledEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString labelText READ labelText WRITE setLabelText)
  Q_PROPERTY(QString text READ text WRITE setText)
  Q_PROPERTY(bool digitsOnly READ digitsOnly WRITE setDigitsOnly)

 public:
  explicit TLabeledEdit(QWidget* parent = nullptr);

  QString labelText() const;
  void setLabelText(const QString& caption);

  QString text() const;
  void setText(const QString& text);

  // Only the digits 0 to 9 reach the edit, typed or pasted.
  bool digitsOnly() const { return digitsOnly_; }
  void setDigitsOnly(bool on);

  QLabel* EditLabel() const { return label_; }
  QLineEdit* Edit() const { return edit_; }

 private:
  QLabel* label_;
  QLineEdit* edit_;
  bool digitsOnly_ = false;
};

}  // namespace orvo
