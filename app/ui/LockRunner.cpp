#include "app/ui/LockRunner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>

#include <algorithm>

namespace orvo {
namespace {

int activeRuns = 0;

// The operator's input that could make a control act.
bool IsOperatorInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// The controls an operator acts with; the lists only show.
bool IsControl(const QWidget& widget) {
  if (!qobject_cast<const QAbstractButton*>(&widget) && !qobject_cast<const QAbstractSpinBox*>(&widget) &&
      !qobject_cast<const QLineEdit*>(&widget) && !qobject_cast<const QComboBox*>(&widget))
    return false;
  for (const QWidget* w = widget.parentWidget(); w; w = w->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(w)) return false;  // a list's own editor
  return true;
}

bool InList(const QWidget& widget) {
  for (const QWidget* w = &widget; w; w = w->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(w)) return true;
  return false;
}

}  // namespace

bool AnyLockRunActive() { return activeRuns > 0; }

// Holds the window and the program for one operation, from its start until
// its outcome was shown.
class TLockRunner::THold {
 public:
  explicit THold(TLockRunner& run) : run_(run) {
    ++activeRuns;
    run_.state_ = TRunState::Running;
    run_.stopAsked_ = false;
    run_.closeHeldBack_ = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) run_.heldWindows_.emplace_back(w);
    run_.heldWindows_.emplace_back(run_.window_.window());
    qApp->installEventFilter(&run_);
    GreyControls();
    if (run_.parts_.bar) run_.parts_.bar->setVisible(true);
    if (run_.onActiveChanged_) run_.onActiveChanged_(true);
  }

  ~THold() {
    qApp->removeEventFilter(&run_);
    run_.heldWindows_.clear();
    for (const QPointer<QWidget>& w : greyed_)
      if (w) w->setEnabled(true);
    if (run_.parts_.stop) run_.parts_.stop->setEnabled(false);
    if (run_.parts_.bar) run_.parts_.bar->setVisible(false);
    run_.state_ = TRunState::Finished;
    --activeRuns;
    if (run_.onActiveChanged_) RunHandler([this] { run_.onActiveChanged_(false); });
    run_.CloseIfHeldBack();
  }

  THold(const THold&) = delete;
  THold& operator=(const THold&) = delete;

 private:
  // Every control the window enabled, apart from Stop, greyed until the
  // outcome was shown; those the window had disabled stay its own.
  void GreyControls() {
    for (QWidget* w : run_.window_.findChildren<QWidget*>()) {
      if (w == run_.parts_.stop || !IsControl(*w) || w->testAttribute(Qt::WA_Disabled)) continue;
      w->setEnabled(false);
      greyed_.emplace_back(w);
    }
    if (run_.parts_.stop) run_.parts_.stop->setEnabled(true);
  }

  TLockRunner& run_;
  std::vector<QPointer<QWidget>> greyed_;
};

TLockRunner::TLockRunner(QWidget& window, TRunParts parts) : window_(window), parts_(parts) {
  if (parts_.stop) {
    parts_.stop->setEnabled(false);
    connect(parts_.stop, &QAbstractButton::clicked, this, [this] { Stop(); });
  }
  if (parts_.bar) parts_.bar->setVisible(false);
}

TLockRunner::~TLockRunner() = default;

bool TLockRunner::Run(const std::function<TOutcomeNotice(TLockFrame&)>& work) {
  if (AnyLockRunActive()) return false;
  THold hold(*this);
  TLockFrame frame;
  // An operation that can be stopped keeps a pointer that clicks.
  if (parts_.stop) QApplication::changeOverrideCursor(Qt::BusyCursor);
  const TOutcomeNotice notice = work(frame);
  state_ = TRunState::Finished;
  if (parts_.bar) parts_.bar->setVisible(false);
  if (notice) notice();
  return true;
}

bool TLockRunner::Step(const QString& line, int done, int total) {
  if (!line.isEmpty()) ShowLine(line);
  if (parts_.bar && done >= 0) {
    if (total >= 0) parts_.bar->setRange(0, total);
    parts_.bar->setValue(done);
  }
  QApplication::processEvents();
  return !stopAsked_;
}

void TLockRunner::ShowLine(const QString& line) {
  if (parts_.line) parts_.line->setText(line);
}

void TLockRunner::Stop() {
  if (!Active() || !parts_.stop) return;
  stopAsked_ = true;
  state_ = TRunState::Stopping;
}

bool TLockRunner::eventFilter(QObject* target, QEvent* event) {
  if (event->type() == QEvent::Close) return HoldsBack(*target, *event);
  if (!IsOperatorInput(event->type())) return false;
  const auto* widget = qobject_cast<const QWidget*>(target);
  // A window system's window gets the input before its widgets do; a
  // shortcut goes to its action.
  if (!widget) return event->type() == QEvent::Shortcut;
  return !MayTakeInput(*widget);
}

bool TLockRunner::MayTakeInput(const QWidget& widget) const {
  if (parts_.stop && (&widget == parts_.stop || parts_.stop->isAncestorOf(&widget))) return true;
  const QWidget* top = widget.window();
  const bool held = std::any_of(heldWindows_.begin(), heldWindows_.end(),
                                [top](const QPointer<QWidget>& w) { return w == top; });
  return !held || InList(widget);
}

// A close of the window, or of the frame around it in the main window,
// comes once the outcome was shown; a close of the main window, which
// would take the window with it, does not come.
bool TLockRunner::HoldsBack(const QObject& target, QEvent& event) {
  const auto* widget = qobject_cast<const QWidget*>(&target);
  if (!widget || (widget != &window_ && !widget->isAncestorOf(&window_))) return false;
  if (widget == &window_ || widget == window_.parentWidget()) {
    closeHeldBack_ = true;
    Stop();
  }
  event.ignore();
  return true;
}

void TLockRunner::CloseIfHeldBack() {
  if (!closeHeldBack_) return;
  closeHeldBack_ = false;
  QWidget* frame = qobject_cast<QMdiSubWindow*>(window_.parentWidget());
  QMetaObject::invokeMethod(frame ? frame : &window_, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace orvo
