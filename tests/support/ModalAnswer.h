#pragma once
// Answers the next modal window a test opens: a timer waits for
// QApplication::activeModalWidget(), hands the window to the test's answer
// (which reads its texts and presses a button or closes it), and closes it
// itself if the answer left it open. Header only; any Qt test may use it.
//
//   orvo::test::ModalAnswer answer([&](QWidget* w) { title = w->windowTitle(); });
//   ShowTip("success");   // returns once the answer ran
//   EXPECT_TRUE(answer.Answered());

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvo::test {

class ModalAnswer {
 public:
  using Answer = std::function<void(QWidget* window)>;

  explicit ModalAnswer(Answer answer, int timeoutMs = 10000)
      : state_(std::make_shared<State>()) {
    state_->answer = std::move(answer);
    state_->timer.setInterval(5);
    state_->left = timeoutMs / 5;
    std::weak_ptr<State> weak = state_;
    QObject::connect(&state_->timer, &QTimer::timeout, [weak] {
      auto s = weak.lock();
      if (!s) return;
      if (QWidget* w = QApplication::activeModalWidget()) {
        if (!w->isVisible()) return;
        s->timer.stop();
        s->answered = true;
        if (s->answer) s->answer(w);
        if (w->isVisible()) w->close();
      } else if (--s->left <= 0) {
        s->timer.stop();
      }
    });
    state_->timer.start();
  }

  bool Answered() const { return state_->answered; }

 private:
  struct State {
    QTimer timer;
    Answer answer;
    int left = 0;
    bool answered = false;
  };
  std::shared_ptr<State> state_;
};

// Closes every modal window that opens while it lives, recording nothing;
// for tests that only look at what a handler did around its notices.
class ModalCloser {
 public:
  ModalCloser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
        ++closed_;
        w->close();
      }
    });
    timer_.start();
  }
  int Closed() const { return closed_; }

 private:
  QTimer timer_;
  int closed_ = 0;
};

}  // namespace orvo::test
