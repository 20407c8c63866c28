/*
 * The program's notices and yes/no questions, each shown modally over the main window when it is
 * visible. The notices share one message-window routine. It sets the title, message, button and
 * wrap width, and runs the window while the cursor is the normal arrow. ErrorText turns exceptions
 * into operator text, putting a translated database cause in front when one is known.
 */
#include "app/ui/Messages.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCursor>

#include "app/ui/MessageWindows.h"
#include "db/Database.h"
#include "app/ui/Translation.h"
#include "app/ui/UniMessageBox.h"
#include "app/ui/UniShowMessage.h"

namespace orvo {
namespace {

// A lock operation shows its outcome while the wait cursor is still up; the
// message window itself gets the normal cursor.
class NormalCursorWhileOpen {
 public:
  // Only when an override cursor is already up (a lock operation's wait cursor) is an arrow pushed
  // over it. The destructor pops exactly that one, so the cursor stack stays balanced.
  NormalCursorWhileOpen() : active_(QApplication::overrideCursor() != nullptr) {
    if (active_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~NormalCursorWhileOpen() {
    if (active_) QApplication::restoreOverrideCursor();
  }
  NormalCursorWhileOpen(const NormalCursorWhileOpen&) = delete;
  NormalCursorWhileOpen& operator=(const NormalCursorWhileOpen&) = delete;

 private:
  bool active_;
};

void ShowMessageWindow(const QString& title, const QString& message, const QString& button,
                       int maxWidth) {
  NormalCursorWhileOpen cursor;
  // The owner may be null; the window then opens without a parent.
  TfrmMessage window(MessageOwner());
  window.Title = title;
  window.Message = message;
  window.ButtonCaption = button;
  // 0 leaves the width uncapped; the callers that show free text pass a widest width so long lines
  // wrap.
  window.MaxWidth = maxWidth;
  window.exec();
}

}  // namespace

void ShowNotice(const QString& title, const QString& message, const QString& buttonCaption) {
  ShowMessageWindow(TranslateText(title, false), TranslateText(message, true),
                    TranslateText(buttonCaption, false), 0);
}

void ShowTip(const QString& message) { ShowNotice("Tip", message, "OK"); }

void ShowConnectFailNotice(const QString& reason) {
  // With no reason there is nothing long to wrap, so the plain uncapped notice is enough.
  if (reason.isEmpty()) return ShowNotice("tip", "DB connected fail", "OK");
  constexpr int kWidest = 560;
  ShowMessageWindow(TranslateText("tip", false), TranslateText("DB connected fail", true) + "\n" + reason,
                    TranslateText("OK", false), kWidest);
}

void ShowTranslatedTip(const QString& text) {
  constexpr int kWidest = 520;
  ShowMessageWindow(TranslateText("Tip", false), text, TranslateText("OK", false), kWidest);
}

QString ErrorText(const std::exception& error) {
  const QString text = QString::fromUtf8(error.what());
  const auto* database = dynamic_cast<const db::Error*>(&error);
  // An error that is not a database error gets no cause, so its own text is shown alone. A
  // database error with a known cause shows the translated cause, a colon, a line break, then its
  // own words.
  const char* cause = database ? db::CauseText(database->Cause()) : "";
  return *cause ? TranslateText(cause, true) + ":\n" + text : text;
}

void ShowNotStored(const QString& message, const std::exception& reason) {
  ShowTranslatedTip(TranslateText(message, true) + ": " + ErrorText(reason));
}

void ShowGeneralError(const std::exception& error) { ShowGeneralError(ErrorText(error)); }

bool AskYesNo(const QString& message, std::uint16_t width, TDefaultAnswer defaultAnswer) {
  return AskTranslatedYesNo(TranslateText(message, true), width, defaultAnswer);
}

bool AskTranslatedYesNo(const QString& question, std::uint16_t width, TDefaultAnswer defaultAnswer) {
  // Narrower requests are raised, e.g. 150 becomes 200; the height stays the form's own.
  if (width < 200) width = 200;
  NormalCursorWhileOpen cursor;
  TfrmMessageBox window(MessageOwner());
  window.DefaultNo = defaultAnswer == TDefaultAnswer::No;
  window.setWindowTitle(TranslateText(window.windowTitle(), false));
  window.Message = question;
  window.setFixedSize(width, window.height());
  for (const char* name : {"btnYes", "btnNo"}) {
    auto* button = window.findChild<QAbstractButton*>(name);
    // The captions are looked up as they are found on the form, with no capitalisation.
    button->setText(TranslateText(button->text(), false));
  }
  window.exec();
  // Answer is read after exec returns, once the window has closed.
  return window.Answer;
}

void ShowRangeError() { ShowTip("range error"); }
void ShowSuccess() { ShowTip("success"); }
void ShowConnectedSuccess() { ShowTip("connected success"); }
void ShowConnectedFail() { ShowTip("connected fail"); }

void ShowLockOutcome(DeviceStatus status) {
  // A link that never opened has its own notice rather than a status text.
  if (status == kStatusConnectionFailed)
    ShowConnectedFail();
  else
    ShowStatusMessage(status);
}
void ShowFail() { ShowTip("fail"); }

void ShowStatusMessage(std::uint8_t status) { ShowTip(StatusText(status)); }

void ShowGeneralError(const QString& text) {
  // Errors carry texts of their own (a database's words, a file name), shown
  // as they are; long ones wrap.
  constexpr int kWidest = 520;
  ShowMessageWindow(TranslateText("Error", false), text, TranslateText("OK", false), kWidest);
}

}  // namespace orvo
