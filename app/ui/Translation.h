#pragma once
// Translation of windows: every caption a window shows is looked up in the
// language file (app/store/Language.h) when the window is shown.

#include <QString>

#include "app/store/Language.h"

class QWidget;

namespace orvo {

// Translates a window: its caption and the texts of the components it holds,
// in the order it holds them. Never throws; a failure leaves the rest as is.
void TranslateForm(QWidget* window);

}  // namespace orvo
