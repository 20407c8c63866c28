#include "app/windows/UniLockRecord.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include "app/store/ClockWords.h"
#include "app/store/LockClock.h"
#include "app/store/LockGate.h"
#include "app/store/Locks.h"
#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "app/ui/LockFrame.h"
#include "app/ui/LockRunner.h"
#include "app/ui/Messages.h"
#include "app/ui/QueryList.h"
#include "app/ui/Translation.h"
#include "app/ui/widgets/StatusPanel.h"
#include "app/windows/ListColumns.h"
#include "ui_UniLockRecord.h"

namespace orvo {
namespace {

constexpr int kPanelWidths[3] = {200, 200, 100};
constexpr const char* kTemplate = "lockrecord.fr3";
// After the lock's records are erased, the lock is given this long before
// anything else may reach it.
constexpr int kWaitAfterClearMs = 5000;
// The grid follows a download at most this often.
constexpr qint64 kListRefreshMs = 100;

constexpr const char* kClearQuestion = "clear every record in the lock?";
constexpr const char* kClearUndownloadedQuestion =
    "the lock holds records not yet downloaded, they will be lost. clear the lock anyway?";
// After "success", when the lock's clock held no date for some records.
constexpr const char* kInvalidTimesNotice =
    "records have no valid time: the lock's clock held no date. check its battery and set its clock.";
// After a download that found the lock's clock off: set it at once?
constexpr const char* kSetClockQuestion = "Set the lock's clock from this computer now?";
constexpr const char* kSetClockOfQuestion = "Set the clock of the lock %1 from this computer now?";
constexpr const char* kClockSet = "The lock's clock is set from this computer.";
// The width of the program's long questions.
constexpr std::uint16_t kQuestionWidth = 350;
// A download of every lock: the lock being read, and each lock's outcome.
constexpr const char* kLockLine = "lock %1/%2: %3";
constexpr const char* kLockStored = "%1 records stored, %2 new in the backup";
constexpr const char* kEveryLockRead = "every lock was read";
constexpr const char* kSomeLocksNotRead = "some locks were not read";

// A lock that answered, with or without new records.
bool WasRead(DeviceStatus status) { return status == kStatusSuccess || status == kStatusNoRecord; }

// One lock's line of the outcome: what it stored, and how it ended when
// that was no success.
QString LockOutcomeLine(const TLockDownload& d) {
  QStringList parts;
  if (d.result.status == kStatusSuccess || d.result.stored > 0)
    parts << TranslateText(kLockStored).arg(QString::number(d.result.stored), QString::number(d.result.backedUp));
  if (d.result.status != kStatusSuccess) parts << TranslateText(StatusText(d.result.status));
  return QString::fromStdString(d.lock.lockName) + ": " + parts.join(QStringLiteral("; "));
}

// The lock's clock, when the download found it off (or could not read
// it), on a line of its own under the outcome.
void AddClockLine(QStringList& lines, const TClockCheck& clock, const QString& lockName = {}) {
  const QString sentence = ClockSentence(clock, TClockWords::InterfaceLanguage);
  if (sentence.isEmpty()) return;
  lines << (lockName.isEmpty() ? sentence : lockName + ": " + sentence);
}

// A clock that is off is set from this computer when the operator wants
// it, at once, with an outcome of its own; a No leaves the lock as it is.
void OfferClockSetting(const TClockCheck& clock, const QString& question, const std::function<DeviceStatus()>& set) {
  if (!clock.off || !AskTranslatedYesNo(question, kQuestionWidth)) return;
  const DeviceStatus status = set();
  if (status == kStatusSuccess)
    ShowTip(kClockSet);
  else
    ShowLockOutcome(status);
}

// Waits on the interface thread while the windows keep painting; the
// operator's input waits until the time is over.
void WaitPainted(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TfrmLockRecord::TfrmLockRecord(QWidget* parent)
    : TForm(parent),
      ui(new Ui::TfrmLockRecord),
      list_(Data().qryRecord, RecordColumns(true), QStringLiteral("dsRecord")) {
  ui->setupUi(this);

  // The progress panel takes the rest of the bar: its longest text, the
  // backup's, is wider than the panel's design width in every language.
  for (int i = 0; i < 3; ++i)
    panels_[i] = AddStatusPanel(*ui->StatusBar1, i, kPanelWidths[i], i == 2 ? TPanelWidth::Rest : TPanelWidth::Fixed);
  // The download's progress line is the last panel.
  run_ = std::make_unique<TLockRunner>(*this, TRunParts{.line = panels_[2]});
  run_->OnActiveChanged([this](bool) { dsRecordDataChange(); });

  // The grid follows the list's current row, as the download moves it to
  // the last record.
  list_.ShowIn(*ui->DBGrid1);
  list_.OnChange([this] { dsRecordDataChange(); });

  connect(ui->btnDownload, &QPushButton::clicked, this, Handler(this, &TfrmLockRecord::btnDownloadClick));
  connect(ui->btnClearRecord, &QPushButton::clicked, this,
          Handler(this, &TfrmLockRecord::btnClearRecordClick));
  connect(ui->btnPrint, &QPushButton::clicked, this, Handler(this, &TfrmLockRecord::btnPrintClick));
  connect(ui->btnExport, &QPushButton::clicked, this, Handler(this, &TfrmLockRecord::btnExportClick));
  connect(ui->rbSomePart, &QRadioButton::clicked, this, Handler(this, &TfrmLockRecord::rbSomePartClick));
  connect(ui->rbAll, &QRadioButton::clicked, this, Handler(this, &TfrmLockRecord::rbAllClick));
}

TfrmLockRecord::~TfrmLockRecord() = default;

QString TfrmLockRecord::PanelText(int panel) const { return panels_[panel]->text(); }

void TfrmLockRecord::FormShow() {
  TranslateForm(this);
  list_.FitColumns();
  db::Query& qryRecord = Data().qryRecord;
  if (qryRecord.IsOpen() && !qryRecord.SqlLines().empty())
    Data().OpenQuery(qryRecord.FirstLine(), qryRecord);
  // With one lock the window is as it was before the site's locks had
  // names.
  ui->cbEveryLock->setVisible(TLocks().List().size() > 1);
  ShowLastRecord();
  dsRecordDataChange();
}

void TfrmLockRecord::ShowLastRecord() {
  const auto lock = TLocks().Current();
  SetPanel(1, TranslateText("Last record") + ": " +
                  (lock && lock->nextRecord ? QString::number(*lock->nextRecord) : QString()));
}


void TfrmLockRecord::rbSomePartClick() {
  const bool somePart = ui->rbSomePart->isChecked();
  ui->eMinRecord->setEnabled(somePart);
  ui->eMaxNo->setEnabled(somePart);
}

void TfrmLockRecord::rbAllClick() { rbSomePartClick(); }

void TfrmLockRecord::dsRecordDataChange() {
  const bool hasRows = list_.HasRows();
  ui->btnPrint->setEnabled(hasRows && !run_->Active());
  ui->btnExport->setEnabled(hasRows && !run_->Active());
  SetPanel(0, TranslateText("records") + ": " + QString::number(list_.Count()));
}

void TfrmLockRecord::btnDownloadClick() {
  std::int32_t first = 0;
  std::int32_t upper = kAllRecordsUpper;
  if (ui->rbSomePart->isChecked()) {
    first = ui->eMinRecord->value();
    upper = ui->eMaxNo->value();
    if (upper < first) {
      ShowRangeError();
      ui->eMinRecord->setFocus();
      return;
    }
  }

  const bool everyLock = ui->cbEveryLock->isChecked();
  run_->Run([this, first, upper, everyLock](TLockFrame&) -> TOutcomeNotice {
    lockLine_.clear();
    run_->Step(TranslateText("downloading"));
    Finally finalSteps([this] {
      TRecord().OpenRecordList(Data().qryRecord, 0);
      run_->ShowLine(TranslateText("complated"));
    });
    listShownAt_ = -1;
    listedThrough_ = -1;  // the first block opens the list anew
    const auto onProgress = [this](const TBlockProgress& p) { ShowProgress(p); };
    if (everyLock) {
      const std::vector<TLockDownload> locks = DownloadEveryLock(
          first, upper, [this](const TSiteLock& lock, int index, int count) { ShowLockStart(lock, index, count); },
          onProgress);
      ShowLastRecord();
      return [locks] { ShowEveryLockOutcome(locks); };
    }
    const TRecordDownloadResult result = DownloadRecords(first, upper, onProgress);
    if (result.status != kStatusConnectionFailed)
      SetPanel(1, TranslateText("Last record") + ": " + QString::number(result.next));
    return [this, result] { ShowDownloadOutcome(result); };
  });
}

void TfrmLockRecord::ShowLockStart(const TSiteLock& lock, int index, int count) {
  lockLine_ = TranslateText(kLockLine, true)
                  .arg(QString::number(index + 1), QString::number(count), QString::fromStdString(lock.lockName));
  run_->Step(lockLine_ + "  " + TranslateText("downloading"));
}

// One notice for every lock: the locks that were not read are named with
// their outcome, and the records of the others are kept and backed up.
void TfrmLockRecord::ShowEveryLockOutcome(const std::vector<TLockDownload>& locks) {
  const bool everyRead =
      std::all_of(locks.begin(), locks.end(), [](const TLockDownload& d) { return WasRead(d.result.status); });
  QStringList lines{TranslateText(everyRead ? kEveryLockRead : kSomeLocksNotRead, true)};
  int invalidTimes = 0;
  for (const TLockDownload& d : locks) {
    lines << LockOutcomeLine(d);
    AddClockLine(lines, d.result.clock, QString::fromStdString(d.lock.lockName));
    invalidTimes += d.result.invalidTimes;
  }
  if (invalidTimes > 0) lines << QString::number(invalidTimes) + " " + TranslateText(kInvalidTimesNotice);
  ShowTranslatedTip(lines.join('\n'));
  for (const TLockDownload& d : locks) {
    OfferClockSetting(d.result.clock,
                      TranslateText(kSetClockOfQuestion, true).arg(QString::fromStdString(d.lock.lockName)),
                      [&d] { return SetSiteLockClock(d.lock, PcClock()); });
  }
}

// Reopening the list and painting the grid take milliseconds: a lock that
// answers faster than the eye can follow gets the grid refreshed only as
// often as it is worth seeing.
void TfrmLockRecord::ShowProgress(const TBlockProgress& progress) {
  if (progress.backingUp) {
    run_->Step((lockLine_.isEmpty() ? QString() : lockLine_ + "  ") +
               TranslateText("download complated,backuping data"));
    return;
  }
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (progress.last || listShownAt_ < 0 || now - listShownAt_ >= kListRefreshMs) {
    // Each block's new rows join the list; it is not opened and counted
    // again after every block.
    TRecord().ExtendRecordList(Data().qryRecord, listedThrough_);
    Data().qryRecord.Last();
    listShownAt_ = now;
  }
  run_->Step();
}

// The backup is made before the outcome is shown; the clock's line joins
// the outcome, and the question to set it follows.
void TfrmLockRecord::ShowDownloadOutcome(const TRecordDownloadResult& result) {
  const bool success = result.status == kStatusSuccess;
  QStringList more;
  const bool invalidTimes = success && result.invalidTimes > 0;
  if (invalidTimes) more << QString::number(result.invalidTimes) + " " + TranslateText(kInvalidTimesNotice);
  // The records' line says already that the clock holds no date.
  if (!invalidTimes || result.clock.state != TClockState::NotADate) AddClockLine(more, result.clock);
  if (more.isEmpty() && success)
    ShowSuccess();
  else if (more.isEmpty())
    ShowLockOutcome(result.status);
  else
    ShowTranslatedTip(TranslateText(success ? QStringLiteral("success") : StatusText(result.status), true) + "\n" +
                      more.join('\n'));
  OfferClockSetting(result.clock, TranslateText(kSetClockQuestion, true), [] { return SetLockClock(PcClock()); });
}

// Erasing cannot be undone: the operator confirms it first, warned and with
// No as the ready answer when the lock holds records that were never
// downloaded.
void TfrmLockRecord::btnClearRecordClick() {
  run_->Run([this](TLockFrame& frame) -> TOutcomeNotice {
    // From the check to the clear, no other program reads this lock's
    // records through this folder: what the check found is what the clear
    // erases.
    TLockOperation operation;
    bool undownloaded = true;
    if (CheckUndownloadedRecords(undownloaded) == kStatusConnectionFailed) {
      frame.RestoreCursor();
      return [] { ShowConnectedFail(); };
    }
    const bool confirmed =
        undownloaded ? AskYesNo(kClearUndownloadedQuestion, kQuestionWidth, TDefaultAnswer::No)
                     : AskYesNo(kClearQuestion, kQuestionWidth);
    if (!confirmed) return {};

    TRecord r;
    const DeviceStatus status = r.ClearLockRecords();
    frame.RestoreCursor();
    if (status != kStatusSuccess) return [status] { ShowLockOutcome(status); };
    r.DeleteAllRecords();
    r.OpenRecordList(Data().qryRecord, 0);
    // The lock gets its time after the clear while this folder still holds
    // it: no other program reaches it before.
    ShowSuccess();
    WaitPainted(kWaitAfterClearMs);
    return {};
  });
}

void TfrmLockRecord::btnPrintClick() { list_.Print(kTemplate); }

void TfrmLockRecord::btnExportClick() { list_.Export(kTemplate); }

void TfrmLockRecord::SetPanel(int panel, const QString& text) { panels_[panel]->setText(text); }

}  // namespace orvo
