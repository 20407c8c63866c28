#pragma once
// The program's notices and questions, in its own modal windows. Every text
// passes through TranslateText, so the English texts here are also the keys
// of the language files.

#include <QString>

#include <cstdint>
#include <exception>

#include "app/store/DeviceStatus.h"

namespace orvo {

// A notice with a title, a message and one button. The message is
// translated with its first letter capitalised, the title and the button
// caption as they are found.
void ShowNotice(const QString& title, const QString& message, const QString& buttonCaption);

// ShowNotice("Tip", message, "OK"): every notice of the program but the one
// at start-up.
void ShowTip(const QString& message);

// The notice at start-up when the database cannot be opened: "DB connected
// fail" (title "tip", button "OK"), and under it, when given, the reason in
// the database's own words, long lines wrapped.
void ShowConnectFailNotice(const QString& reason);

// A tip whose text the caller composed from texts it translated already
// (with numbers between them): shown as it is, long lines wrapped.
void ShowTranslatedTip(const QString& text);
// A tip that something the operator asked for was not stored: message
// (translated, first letter capitalised), then the database's reason: its
// cause where the program knows it, then the database's own words.
void ShowNotStored(const QString& message, const std::exception& reason);

// An error's text for the operator: a database's cause (translated) before
// its own words, where the program knows the cause; else the text as it is.
QString ErrorText(const std::exception& error);
// Which button of a question the keyboard's Enter presses at first.
enum class TDefaultAnswer { Yes, No };

// A yes/no question in a window at least 200 pixels wide; true only when Yes
// was pressed (the close box answers no). A question whose yes loses data
// for good starts with the focus on No.
bool AskYesNo(const QString& message, std::uint16_t width = 200,
              TDefaultAnswer defaultAnswer = TDefaultAnswer::Yes);
// The same for a question already in the interface language, joined from
// translated pieces: shown as it is, since looking the joined text up again
// would only find no entry and show it without its spaces.
bool AskTranslatedYesNo(const QString& question, std::uint16_t width = 200,
                        TDefaultAnswer defaultAnswer = TDefaultAnswer::Yes);

// The fixed notices.
void ShowRangeError();        // "range error"
void ShowSuccess();           // "success"
void ShowConnectedSuccess();  // "connected success"
void ShowConnectedFail();     // "connected fail"
void ShowFail();              // "fail"

// The tip that shows a lock operation's DeviceStatus (StatusText).
void ShowStatusMessage(DeviceStatus status);
// A lock operation's outcome when it was no success: "connected fail" for a
// link that did not open, else the status's message.
void ShowLockOutcome(DeviceStatus status);

// The application's general error window: an error's own text under a
// translated title.
void ShowGeneralError(const QString& text);
void ShowGeneralError(const std::exception& error);  // ErrorText

}  // namespace orvo
