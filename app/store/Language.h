#pragma once
// The interface language as data. Every text the program shows is written
// in English in the program and looked up in the language file of the chosen
// language: CHS.ini or ENG.ini beside the program, section [package], under
// the English text with its spaces removed ("machine id" -> machineid). A
// missing entry gives that key. The file is chosen once, at start.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "common/IniFile.h"

namespace orvo {

// 0 Chinese, any other value English; 0 until OpenLanguageFile runs.
extern std::uint8_t LanguageChoice;
// The open language file; none until OpenLanguageFile runs.
extern std::unique_ptr<IniFile> LanguageFile;

// Sets LanguageChoice and opens ENG.ini (choice not 0) or CHS.ini (0). A
// missing file is no error: every lookup then misses.
void OpenLanguageFile(std::uint8_t choice);

// The text of the current language. With capitalise, and only when the
// choice is exactly 1, the first letter a-z of the result is made upper case.
QString TranslateText(const QString& text, bool capitalise = false);

// Told of every key looked up while a language file is open; the checks of
// the language files use it to learn which texts the windows show.
using LookupObserver = std::function<void(const QString& key)>;
void SetLookupObserver(LookupObserver observer);

}  // namespace orvo
