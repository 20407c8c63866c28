/*
 * Answers modal windows from a repeating timer: each Poll records the active modal window's object
 * name and, when that name matches the front step, pops the step and queues its act on the event
 * loop. Steps must be added with Then before Start, and they run only in the order they were
 * added. Acts use Click, Accept and ChooseFile on the window they are given.
 */
#include "tests/reportlib/ModalScript.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {
// Each Poll subtracts this from the limit, so the limit counts ticks rather than elapsed time:
// 20000 ms allows 1000 polls, however late they fire.
constexpr int kPollMs = 20;
}

ModalScript::ModalScript(int timeLimitMs) : remainingMs_(timeLimitMs) {
  timer_.setInterval(kPollMs);
  connect(&timer_, &QTimer::timeout, this, &ModalScript::Poll);
}

ModalScript& ModalScript::Then(const QString& objectName, Act act) {
  steps_.push_back({objectName, std::move(act)});
  return *this;
}

void ModalScript::Start() { timer_.start(); }

void ModalScript::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && (seen_.isEmpty() || seen_.back() != modal->objectName()))
    seen_ << modal->objectName();
  remainingMs_ -= kPollMs;
  if (remainingMs_ <= 0) {
    ADD_FAILURE() << "modal windows not answered; waiting for "
                  << (steps_.empty() ? "nothing" : steps_.front().name.toStdString()) << ", seen "
                  << seen_.join(", ").toStdString();
    steps_.clear();
    if (modal) modal->close();
    return;
  }
  if (steps_.empty()) {
    timer_.stop();
    return;
  }
  // acting_ blocks the next step until the queued act has begun, so one window is not answered
  // twice when consecutive steps share a name.
  if (acting_ || !modal || !modal->isVisible() || modal->objectName() != steps_.front().name)
    return;
  Step step = std::move(steps_.front());
  steps_.pop_front();
  acting_ = true;
  QPointer<QWidget> target(modal);
  QTimer::singleShot(0, this, [this, target, act = std::move(step.act)] {
    acting_ = false;  // the act may open a nested modal loop; later steps answer it
    // The window may be destroyed before the queued call runs; the QPointer then reads null and
    // the act is skipped.
    if (target) act(target);
  });
}

void Click(QWidget* window, const char* objectName) {
  if (auto* button = window->findChild<QAbstractButton*>(objectName)) {
    button->click();
  } else if (auto* action = window->findChild<QAction*>(objectName)) {
    action->trigger();
  } else {
    ADD_FAILURE() << "no control " << objectName << " in " << window->objectName().toStdString();
  }
}

void Accept(QWidget* dialog) {
  auto* d = qobject_cast<QDialog*>(dialog);
  ASSERT_NE(d, nullptr);
  d->accept();
}

void ChooseFile(QWidget* fileDialog, const QString& file) {
  auto* d = qobject_cast<QFileDialog*>(fileDialog);
  ASSERT_NE(d, nullptr) << fileDialog->objectName().toStdString();
  // Typed into the name field as a whole path, as an operator may do.
  auto* name = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText(file);
  static_cast<QDialog*>(d)->accept();  // QFileDialog's own accept() checks the name
}

}  // namespace orvo::test
