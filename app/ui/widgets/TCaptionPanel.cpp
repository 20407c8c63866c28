/*
 * Shows its caption as centred plain text, so markup appears literally.
 */
#include "app/ui/widgets/TCaptionPanel.h"

namespace orvo {

TCaptionPanel::TCaptionPanel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setTextFormat(Qt::PlainText);
}

}  // namespace orvo
