#pragma once
// What the two message windows share: their window style, their place in
// front of the main window, and the rule that keeps them in front.

class QDialog;
class QWidget;

namespace orvo {

// The window over which messages open: the main window when there is one.
QWidget* MessageOwner();

// Dialog border, not resizable, on top of other windows.
void PrepareMessageWindow(QDialog* window);

// Centres a window on its owner, or on the screen when it has none.
void CentreOnOwner(QWidget* window);
// Puts a window in the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

// Brings every open message window (frmMessage, frmMessageBox) to the front.
void BringMessageWindowsToFront();

}  // namespace orvo
