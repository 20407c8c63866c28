#pragma once
// Translation of windows: every caption a window shows is looked up in the
// language file (app/store/Language.h) when the window is shown.

#include <QString>

#include <cstdint>

#include "app/store/Language.h"

class QWidget;

namespace orvo {

// Translates a window: its caption and the texts of the components it holds,
// in the order it holds them. Never throws; a failure leaves the rest as is.
void TranslateForm(QWidget* window);

// Qt's own windows (the save dialogs of the exports) in the language chosen:
// Qt's Chinese texts for choice 0, its built-in English otherwise. False
// when Qt's Chinese texts are not installed; those windows then speak
// English.
bool UseQtTextsOf(std::uint8_t languageChoice);

}  // namespace orvo
