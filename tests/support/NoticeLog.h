#pragma once
// Records every notice and question the program shows while it lives, and
// answers it: a notice is closed with its button, a question answered with
// the answer given (no by default). Header only.

#include <QApplication>
#include <QPushButton>
#include <QTimer>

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
      b->findChild<QPushButton*>(answerYes_ ? "btnYes" : "btnNo")->click();
    }
  }

  QTimer timer_;
  bool answerYes_;
  QStringList messages_;
  QStringList titles_;
};

}  // namespace orvo::test
