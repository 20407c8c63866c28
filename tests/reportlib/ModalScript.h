#pragma once
// Answers the modal windows a call opens, in order, the way an operator
// would: each step waits until the active modal window has the step's object
// name, then acts on it. Steps run from the event loop (a queued call), so
// an act may open a further modal window, and the next step answers that one.
//
// A script that is not done after its time limit closes every modal window
// it finds, so a stuck test fails instead of hanging.

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

namespace orvo::test {

class ModalScript : public QObject {
 public:
  using Act = std::function<void(QWidget*)>;

  explicit ModalScript(int timeLimitMs = 20000);

  ModalScript& Then(const QString& objectName, Act act);
  void Start();
  bool Done() const { return steps_.empty(); }
  // Object names of the modal windows seen, in order, without repeats.
  const QStringList& Seen() const { return seen_; }

 private:
  void Poll();

  struct Step {
    QString name;
    Act act;
  };
  std::deque<Step> steps_;
  QStringList seen_;
  QTimer timer_;
  int remainingMs_;
  bool acting_ = false;
};

// Helpers for acts.
void Click(QWidget* window, const char* objectName);    // a button or a tool bar action
void Accept(QWidget* dialog);                           // QDialog::accept
void ChooseFile(QWidget* fileDialog, const QString& file);  // types the name and accepts

}  // namespace orvo::test
