/*
 * Creates a framed label as a status bar panel, named from the bar's name and its index. Only Rest
 * panels get stretch, so they take the bar's spare width.
 */
#include "app/ui/widgets/StatusPanel.h"

namespace orvo {

QLabel* AddStatusPanel(QStatusBar& bar, int index, int width, TPanelWidth kind) {
  auto* panel = new QLabel(&bar);
  panel->setObjectName(bar.objectName() + QStringLiteral("Panel%1").arg(index));
  panel->setFrameShape(QFrame::StyledPanel);
  if (kind == TPanelWidth::Fixed)
    panel->setFixedWidth(width);
  else
    panel->setMinimumWidth(width);
  bar.addWidget(panel, kind == TPanelWidth::Rest ? 1 : 0);
  return panel;
}

}  // namespace orvo
