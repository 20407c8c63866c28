#include "app/main/UniMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/store/LockGate.h"
#include "app/store/Locks.h"
#include "app/store/LockTypes.h"
#include "app/ui/LockFrame.h"
#include "app/ui/LockRunner.h"
#include "app/store/Settings.h"
#include "app/ui/MessageWindows.h"
#include "app/ui/Translation.h"
#include "app/ui/widgets/StatusPanel.h"
#include "app/windows/UniLanguage.h"
#include "app/windows/UniLockRecord.h"
#include "app/windows/UniPeriodQuery.h"
#include "app/windows/UniPeriodSetting3.h"
#include "app/windows/UniLockReport.h"
#include "app/windows/UniSystemSetting.h"
#include "app/windows/UniUserManage.h"
#include "app/windows/UniUserReport.h"
#include "common/ProgramDir.h"
#include "ui_UniMain.h"

// The tool bar's images live in the main window's static library, whose
// resources are registered by hand.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace orvo {
namespace {

constexpr int kPanelWidths[3] = {380, 100, 200};
// The current lock's panel: at least this wide, and as wide as its name.
constexpr int kLockPanelWidth = 100;
constexpr int kLockPanel = 3;

// Panel 0 with the widest values the link settings take.
QString LinkStatusText(const LinkSettings& link, bool connected) {
  const QString state = TranslateText(connected ? "connected" : "un-connected", false);
  // Joined piece by piece: a "%" in a translated word stays text.
  return TranslateText("port", false) + ":COM" + QString::number(link.port) + "; " +
         TranslateText("baudrate", false) + ":" + QString::number(link.baudRate) + "; " +
         TranslateText("machine id", false) + ":" + QString::number(link.machineId) + "; " + state;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : TForm(parent), ui(new Ui::TfrmMain) {
  InitResources();
  // Every window of the program, child windows included, shows the lock.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/orvo.svg")));
  ui->setupUi(this);
  starter_ = [] { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
  // The status bar hears after every lock operation whether the link opened.
  SubscribeLinkState(LinkStateProc());

  ui->ToolBar1->setFixedHeight(57);
  for (QAction* a : ui->ToolBar1->actions())
    if (QWidget* b = ui->ToolBar1->widgetForAction(a); b && !a->isSeparator()) b->setMinimumSize(77, 52);
  ui->btnPeriod2->setVisible(false);

  for (int i = 0; i < 3; ++i) panels_[i] = AddStatusPanel(*ui->stbMain, i, kPanelWidths[i]);
  // The current lock's name leads the bar; the three panels of the link,
  // the lock type and the clock keep their places after it.
  QLabel* lockPanel = AddStatusPanel(*ui->stbMain, kLockPanel, kLockPanelWidth, TPanelWidth::AtLeast);
  ui->stbMain->removeWidget(lockPanel);
  ui->stbMain->insertWidget(0, lockPanel);
  lockPanel->show();
  panels_[kLockPanel] = lockPanel;
  // Where this PC's settings, database and logs lie, for whoever looks
  // after the site.
  ui->stbMain->setToolTip(
      TranslateText(QStringLiteral("site folder: %1")).arg(QString::fromStdString(SiteDir().string())));

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addAction(ui->mirefresh);
  connect(ui->stbMain, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ui->stbMain->mapToGlobal(at)); });

  // The report menu is offered as the drop-down of the Report button.
  pReport = new QMenu(this);
  pReport->setObjectName(QStringLiteral("pReport"));
  pReport->addAction(ui->miUserReport);
  pReport->addAction(ui->miLockReport);
  ui->btnReport->setMenu(pReport);
  if (auto* b = qobject_cast<QToolButton*>(ui->ToolBar1->widgetForAction(ui->btnReport)))
    b->setPopupMode(QToolButton::MenuButtonPopup);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, Handler(this, &TfrmMain::Timer1Timer));
  Timer1->start();

  connect(ui->btnSystemSetting, &QAction::triggered, this, Handler(this, &TfrmMain::btnSystemSettingClick));
  connect(ui->btnUserInfo, &QAction::triggered, this, Handler(this, &TfrmMain::btnUserInfoClick));
  connect(ui->btnPeriod, &QAction::triggered, this, Handler(this, &TfrmMain::btnPeriodClick));
  connect(ui->btnPeriod2, &QAction::triggered, this, Handler(this, &TfrmMain::btnPeriod2Click));
  connect(ui->btnLockRecord, &QAction::triggered, this, Handler(this, &TfrmMain::btnLockRecordClick));
  connect(ui->btnReport, &QAction::triggered, this, Handler(this, &TfrmMain::btnReportClick));
  connect(ui->btnLanguage, &QAction::triggered, this, Handler(this, &TfrmMain::btnLanguageClick));
  connect(ui->btnExitSystem, &QAction::triggered, this, Handler(this, &TfrmMain::btnExitSystemClick));
  connect(ui->mirefresh, &QAction::triggered, this, Handler(this, &TfrmMain::mirefreshClick));
  connect(ui->miUserReport, &QAction::triggered, this, Handler(this, &TfrmMain::miUserReportClick));
  connect(ui->miLockReport, &QAction::triggered, this, Handler(this, &TfrmMain::miLockReportClick));

  CentreOnScreen(this);
}

TfrmMain::~TfrmMain() { SubscribeLinkState({}); }

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (AnyLockRunActive() || LockGate().Busy()) {
    event->ignore();  // the running operation's window must not go under it
    return;
  }
  TForm::closeEvent(event);
}

void TfrmMain::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  RunHandler([this] { FormPaint(); });
}

QString TfrmMain::PanelText(int panel) const { return panels_[panel]->text(); }
QMdiArea* TfrmMain::MdiArea() const { return ui->mdiArea; }

TLinkStateProc TfrmMain::LinkStateProc() {
  return [this](bool connected) { ShowLinkStatus(connected); };
}

TLockTypeProc TfrmMain::LockTypeProc() {
  return [this](std::uint16_t code) { ApplyLockType(code); };
}

void TfrmMain::FormShow() {
  TranslateForm(this);
  FitLinkStatusPanel();
  // The task bar shows the main window's translated caption. It is not made
  // the application's display name: X11 would append that to the title of
  // every window, and the narrow notices would lose their own title.
  ConnectLock();
  ShowCurrentLock();
  LockType = CurrentLockType();
  if (LockType == 0) SetDeviceButtonsEnabled(false);
  panels_[1]->setText(QString::number(LockType));
  ApplyLockType(LockType);
  ui->btnSystemSetting->trigger();
}

void TfrmMain::ConnectLock() {
  // An operation holds the link (a download showing its progress): the
  // test would have to wait for it, and it says nothing new.
  if (LockGate().Busy()) return;
  ReloadLinkSettings();
  // The lock needs a moment before it answers again; the interface waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ShowLinkStatus(TestLink(CurrentLink()));
}

// The panel grows with the lock's name: a name is never cut.
void TfrmMain::ShowCurrentLock() {
  QLabel& panel = *panels_[kLockPanel];
  panel.setText(TranslateText("lock", true) + ": " + QString::fromStdString(CurrentLockName()));
  const int margin = 2 * panel.frameWidth() + 2 * panel.margin() + 12;
  panel.setMinimumWidth(std::max(kLockPanelWidth, panel.fontMetrics().horizontalAdvance(panel.text()) + margin));
}

void TfrmMain::ShowLinkStatus(bool connected) {
  ReloadLinkSettings();
  panels_[0]->setText(LinkStatusText(CurrentLink(), connected));
}

// The panel is as wide as the longest link text of the language, at least
// its design width.
void TfrmMain::FitLinkStatusPanel() {
  const LinkSettings widest{255, 4000000, 255};
  const QFontMetrics metrics = panels_[0]->fontMetrics();
  int width = kPanelWidths[0];
  for (const bool connected : {true, false}) {
    const int margin = 2 * panels_[0]->frameWidth() + 2 * panels_[0]->margin() + 12;
    width = std::max(width, metrics.horizontalAdvance(LinkStatusText(widest, connected)) + margin);
  }
  panels_[0]->setFixedWidth(width);
}

void TfrmMain::SetDeviceButtonsEnabled(bool enabled) {
  for (QAction* b : {ui->btnUserInfo, ui->btnLockRecord, ui->btnReport, ui->btnPeriod, ui->btnPeriod2})
    b->setEnabled(enabled);
}

void TfrmMain::ApplyLockType(std::uint16_t code) {
  LockType = code;
  ApplyLockTypeFlag(code);
  SetDeviceButtonsEnabled(true);
  switch (GroupOf(code)) {
    case LockGroup::None:
      SetDeviceButtonsEnabled(false);
      break;
    case LockGroup::A:
      ui->btnPeriod->setVisible(true);
      ui->btnPeriod2->setVisible(false);
      break;
    case LockGroup::B:
      ui->btnPeriod2->setVisible(true);
      ui->btnPeriod->setVisible(false);
      break;
    case LockGroup::Other:
      ui->btnPeriod->setVisible(false);
      break;
  }
  panels_[1]->setText(QString::number(code));
}

bool TfrmMain::MayOpenChild(const QString& name) {
  if (AnyLockRunActive()) return false;
  if (ui->mdiArea->subWindowList().isEmpty()) return true;
  QMdiSubWindow* active = ui->mdiArea->currentSubWindow();
  if (!active) return MayOpenBesideInactive(name);
  if (active->widget() && active->widget()->objectName() == name) return false;
  return active->close();
}

// Children are open but none is active (all were deactivated): they still
// count. The window asked for, when open, comes to the front; any other
// closes first, and the new one opens only when all have closed.
bool TfrmMain::MayOpenBesideInactive(const QString& name) {
  const QList<QMdiSubWindow*> children = ui->mdiArea->subWindowList();
  for (QMdiSubWindow* child : children) {
    if (child->widget() && child->widget()->objectName() == name) {
      ui->mdiArea->setActiveSubWindow(child);
      return false;
    }
  }
  bool allClosed = true;
  for (QMdiSubWindow* child : children) allClosed = child->close() && allClosed;
  return allClosed;
}

template <class Window, class HandOver>
void TfrmMain::OpenChildWindow(const QString& name, HandOver handOver) {
  if (!MayOpenChild(name)) return;
  auto* window = new Window;
  QMdiSubWindow* sub = window->ShowAsChild(*ui->mdiArea);
  handOver(*window);
  ui->mdiArea->setActiveSubWindow(sub);
  ui->pFormName->SetCaption(window->windowTitle());
}

void TfrmMain::btnSystemSettingClick() {
  OpenChildWindow<TfrmSystemSetting>("frmSystemSetting",
                                     [this](TfrmSystemSetting& w) {
                                       w.OnLockType = LockTypeProc();
                                       w.OnLockChange = [this] { ShowCurrentLock(); };
                                     });
}

// Each command opens its window with OpenChildWindow; the link state of
// their lock operations comes through the channel the main window
// subscribed to when it was made.
void TfrmMain::btnUserInfoClick() { OpenChildWindow<TfrmUserManage>("frmUserManage", [](TfrmUserManage&) {}); }
void TfrmMain::btnPeriodClick() { OpenChildWindow<TfrmPeriodQuery>("frmPeriodQuery", [](TfrmPeriodQuery&) {}); }
void TfrmMain::btnPeriod2Click() {
  OpenChildWindow<TfrmPeriodSetting3>("frmPeriodSetting3", [](TfrmPeriodSetting3&) {});
}
void TfrmMain::btnLockRecordClick() { OpenChildWindow<TfrmLockRecord>("frmLockRecord", [](TfrmLockRecord&) {}); }
// The report windows need nothing from the main window: they do not talk
// to the lock.
void TfrmMain::btnReportClick() { OpenChildWindow<TfrmLockReport>("frmLockReport", [](TfrmLockReport&) {}); }
void TfrmMain::miUserReportClick() { OpenChildWindow<TfrmUserReport>("frmUserReport", [](TfrmUserReport&) {}); }
void TfrmMain::miLockReportClick() { btnReportClick(); }

void TfrmMain::btnLanguageClick() {
  if (AnyLockRunActive()) return;
  bool chosen = false;
  {
    TfrmLanguage frmLanguage(this);
    frmLanguage.exec();
    chosen = frmLanguage.Chosen;
  }
  if (chosen) ReStartSys();
}

void TfrmMain::ReStartSys() {
  // The program closes whether or not the new instance started.
  if (starter_) starter_();
  close();
}

void TfrmMain::btnExitSystemClick() { close(); }

void TfrmMain::mirefreshClick() { ConnectLock(); }

void TfrmMain::FormClose() { SaveCurrentLockSettings(); }

void TfrmMain::FormPaint() { BringMessageWindowsToFront(); }

void TfrmMain::Timer1Timer() {
  panels_[2]->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

}  // namespace orvo
