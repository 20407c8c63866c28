#pragma once
// Records every notice and question the program shows while it lives, and
// answers it: a notice is closed with its button, a question answered with
// the answer given (no by default), or with the keyboard's Enter as the
// question window stands when it opens. Header only.

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "app/ui/UniMessageBox.h"
#include "app/ui/UniShowMessage.h"

namespace orvo::test {

class NoticeLog {
 public:
  explicit NoticeLog(bool answerYes = false) : answerYes_(answerYes) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }
  // Questions are answered with Enter; EnterPressed tells which button it
  // pressed in each.
  struct PressEnter {};
  explicit NoticeLog(PressEnter) : NoticeLog(false) { pressEnter_ = true; }

  // For each question answered with Enter: the button Enter pressed
  // ("btnYes", "btnNo"), or "none" when it pressed neither.
  const QStringList& EnterPressed() const { return enterPressed_; }

  // The texts shown, in order: a notice's message, or "?" + a question.
  const QStringList& Messages() const { return messages_; }
  const QStringList& Titles() const { return titles_; }
  void Clear() {
    messages_.clear();
    titles_.clear();
  }

 private:
  void Answer() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (auto* m = qobject_cast<TfrmMessage*>(w)) {
      messages_ << m->Message;
      titles_ << m->Title;
      m->findChild<QPushButton*>("btnOK")->click();
    } else if (auto* b = qobject_cast<TfrmMessageBox*>(w)) {
      messages_ << "?" + b->Message;
      titles_ << b->windowTitle();
      if (pressEnter_)
        Enter(b);
      else
        b->findChild<QPushButton*>(answerYes_ ? "btnYes" : "btnNo")->click();
    }
  }

  // Enter as the keyboard sends it, to the widget with the focus.
  void Enter(TfrmMessageBox* b) {
    QString pressed = QStringLiteral("none");
    std::vector<QMetaObject::Connection> heard;
    for (const char* name : {"btnYes", "btnNo"})
      heard.push_back(QObject::connect(b->findChild<QPushButton*>(name), &QPushButton::clicked, b,
                                       [&pressed, name] { pressed = QString::fromLatin1(name); }));
    QWidget* target = b->focusWidget() ? b->focusWidget() : b;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    for (const auto& c : heard) QObject::disconnect(c);
    enterPressed_ << pressed;
    if (b->isVisible()) b->close();
  }

  QTimer timer_;
  bool answerYes_;
  bool pressEnter_ = false;
  QStringList enterPressed_;
  QStringList messages_;
  QStringList titles_;
};

}  // namespace orvo::test
