/*
 * Helpers shared by the message windows. MessageOwner picks the parent a message opens over.
 * PrepareMessageWindow gives it a fixed dialog frame. The centring helpers place it, and
 * BringMessageWindowsToFront raises those already open.
 */
#include "app/ui/MessageWindows.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>

namespace orvo {

QWidget* MessageOwner() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) return w;
  return nullptr;
}

void PrepareMessageWindow(QDialog* window) {
  window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  window->setSizeGripEnabled(false);
  // Fixed at the size the window has when this runs.
  window->setFixedSize(window->size());
}

void CentreOnOwner(QWidget* window) {
  QRect over;
  if (QWidget* owner = window->parentWidget(); owner && owner->isVisible())
    over = owner->window()->frameGeometry();
  else if (QScreen* screen = window->screen())
    over = screen->availableGeometry();
  else
    return;
  // For example, an owner frame at x 100, width 800, and a window 400 wide: x = 100 + (800 − 400)
  // / 2 = 300.
  window->move(over.x() + (over.width() - window->width()) / 2,
               over.y() + (over.height() - window->height()) / 2);
}

void CentreOnScreen(QWidget* window) {
  if (QScreen* screen = window->screen()) window->move(screen->availableGeometry().center() - window->rect().center());
}

void BringMessageWindowsToFront() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !qobject_cast<QDialog*>(w)) continue;
    const QString name = w->objectName();
    // Only the two message dialogs are raised; any other dialog keeps its place.
    if (name == QLatin1String("frmMessageBox") || name == QLatin1String("frmMessage")) w->raise();
  }
}

}  // namespace orvo
