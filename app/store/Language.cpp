/*
 * Keeps the chosen language and its open file as process-wide state set by OpenLanguageFile.
 * TranslateText reads both on every call, so text translated before the file is opened comes back
 * unchanged.
 */
#include "app/store/Language.h"

#include "common/ProgramDir.h"

namespace orvo {

std::uint8_t LanguageChoice = 0;
std::unique_ptr<IniFile> LanguageFile;

namespace {

LookupObserver lookupObserver;

bool IsBlankOrControl(const QString& text) {
  // Any character at or below 0x20 (space and control characters) counts as blank, and an empty
  // string is blank too.
  for (const QChar c : text)
    if (c.unicode() > 0x20) return false;
  return true;
}

}  // namespace

void SetLookupObserver(LookupObserver observer) { lookupObserver = std::move(observer); }

void OpenLanguageFile(std::uint8_t choice) {
  LanguageChoice = choice;
  LanguageFile = std::make_unique<IniFile>(InstallDir() / (choice != 0 ? "ENG.ini" : "CHS.ini"),
                                          IniFile::Unreadable::ReadsAsMissing);
}

QString TranslateText(const QString& text, bool capitalise) {
  if (!LanguageFile) return text;
  // This check comes after the no-file check, so without a file blank text is returned as it is
  // rather than emptied.
  if (IsBlankOrControl(text)) return QString();

  QString key = text;
  key.remove(QLatin1Char(' '));
  if (lookupObserver) lookupObserver(key);
  const std::string keyUtf8 = key.toStdString();
  // The key doubles as the default, so a missing entry returns the spaceless key: "machine id"
  // gives "machineid".
  QString result = QString::fromStdString(LanguageFile->ReadString("package", keyUtf8, keyUtf8));

  // Only choice 1 capitalises; any other non-zero choice also opens ENG.ini but leaves the case
  // alone.
  if (capitalise && LanguageChoice == 1 && !result.isEmpty()) {
    const char16_t first = result.at(0).unicode();
    if (first >= u'a' && first <= u'z') result[0] = QChar(first - u'a' + u'A');
  }
  return result;
}

}  // namespace orvo
