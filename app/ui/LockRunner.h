#pragma once
// The runner of a window's lock operations: a download that reads the lock
// block by block, a clear or a delete that asks the operator in between.
// The operation runs on the interface thread; the window lets the events be
// processed between blocks (Step), so it paints its progress and takes its
// Stop button. While an operation runs, by construction:
//   - the operator's input reaches only the window's Stop button, the lists
//     (which only show) and windows opened during the operation (its
//     questions and notices): every other control of every window that was
//     open when it started, the main window's menus, tool bar and shortcuts
//     among them, stays still, and the window's controls are shown greyed;
//   - a close of the window is held back: it asks the operation to stop
//     where the window has a Stop, and the window closes once the outcome
//     was shown; a close of the main window is refused;
//   - AnyLockRunActive() tells the main window's commands to start nothing.
//
// States: Idle, then Running; Stop (or the held-back close) makes it
// Stopping; once the work is done it is Finished, and may run again.
//
//   TLockRunner run_{*this, {.stop = ui->btnStop, .line = ui->lblProgress}};
//   run_.Run([&](TLockFrame&) {
//     const DeviceStatus status = Download(..., [&](...) { return run_.Step(text); });
//     return [status] { ShowLockOutcome(status); };
//   });

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

#include "app/ui/LockFrame.h"

class QAbstractButton;
class QLabel;
class QProgressBar;
class QWidget;

namespace orvo {

// Whether any window's lock operation is running.
bool AnyLockRunActive();

enum class TRunState { Idle, Running, Stopping, Finished };

// The parts of a window that show an operation; each may be missing.
struct TRunParts {
  QAbstractButton* stop = nullptr;  // asks the operation to stop
  QLabel* line = nullptr;           // the progress line
  QProgressBar* bar = nullptr;      // shown only while an operation runs
};

// What tells the operator the outcome, run after the work, with the window
// still held.
using TOutcomeNotice = std::function<void()>;

class TLockRunner : public QObject {
 public:
  explicit TLockRunner(QWidget& window, TRunParts parts = {});
  ~TLockRunner() override;
  TLockRunner(const TLockRunner&) = delete;
  TLockRunner& operator=(const TLockRunner&) = delete;

  TRunState State() const { return state_; }
  // Running or stopping.
  bool Active() const { return state_ == TRunState::Running || state_ == TRunState::Stopping; }
  // Whether the operation was asked to stop (still true once Finished).
  bool StopAsked() const { return stopAsked_; }

  // Runs work inside a lock frame and then the outcome notice it returns.
  // Refused (false, nothing run) while any lock operation runs.
  bool Run(const std::function<TOutcomeNotice(TLockFrame&)>& work);

  // Between blocks: shows the progress (the line when given, the bar when
  // done is not negative), lets the interface paint and take Stop. Whether
  // the work goes on.
  bool Step(const QString& line = {}, int done = -1, int total = -1);
  // Shows a progress line without processing events.
  void ShowLine(const QString& line);

  void Stop();

  // Told when an operation starts and when the window's controls are back,
  // so that controls that follow the window's data follow again.
  void OnActiveChanged(std::function<void(bool active)> listener) { onActiveChanged_ = std::move(listener); }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  class THold;

  bool MayTakeInput(const QWidget& widget) const;
  bool HoldsBack(const QObject& target, QEvent& event);
  void CloseIfHeldBack();

  QWidget& window_;
  TRunParts parts_;
  TRunState state_ = TRunState::Idle;
  bool stopAsked_ = false;
  bool closeHeldBack_ = false;
  // The windows open when the operation started: they take no input.
  std::vector<QPointer<QWidget>> heldWindows_;
  std::function<void(bool)> onActiveChanged_;
};

}  // namespace orvo
