#pragma once
// A panel that shows one caption, centred. Other controls may lie on it.

#include <QLabel>

namespace orvo {

class TCaptionPanel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString caption READ Caption WRITE SetCaption)

 public:
  explicit TCaptionPanel(QWidget* parent = nullptr);

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) { setText(caption); }
};

}  // namespace orvo
