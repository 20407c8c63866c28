#include "app/windows/UniUserManage.h"

#include <QLabel>

#include "app/store/UniData.h"
#include "app/store/UniUser.h"
#include "app/ui/LockFrame.h"
#include "app/ui/LockRunner.h"
#include "app/ui/QueryList.h"
#include "app/ui/Translation.h"
#include "app/ui/widgets/StatusPanel.h"
#include "app/windows/UniUserAdd.h"
#include "app/windows/UniUserEdit.h"
#include "ui_UniUserManage.h"

namespace orvo {
namespace {

constexpr int kPanelWidth = 200;
constexpr const char* kTemplate = "userinfo.fr3";
// The users the lock listed at the last download, and those added since.
constexpr const char* kPresentUsers = "ORVO_USERINFO.thetime=1";
// The delete question is wider than the question window's default.
constexpr std::uint16_t kQuestionWidth = 350;
// Clear DB asks in the question window's default width.
constexpr std::uint16_t kClearQuestionWidth = 200;

}  // namespace

TfrmUserManage::TfrmUserManage(QWidget* parent)
    : TForm(parent),
      ui(new Ui::TfrmUserManage),
      list_(Data().qryUser,
            {{"userId", "no.", 64, false},
             {"userName", "user id", 60},
             {"realName", "name", 125},
             {"userSex", "sex", 50},
             {"usertype", "", 237},  // no title of its own: the column's name is shown
             {"limitedstring", "limited", 80}},
            QStringLiteral("dsUser")) {
  ui->setupUi(this);

  panel_ = AddStatusPanel(*ui->StatusBar1, 0, kPanelWidth, TPanelWidth::AtLeast);
  // The download's progress is the list growing and the panel counting it.
  run_ = std::make_unique<TLockRunner>(*this);
  run_->OnActiveChanged([this](bool) { dsUserDataChange(); });

  list_.ShowIn(*ui->DBGrid1);
  list_.OnChange([this] { dsUserDataChange(); });

  connect(ui->btnDownload, &QPushButton::clicked, this, Handler(this, &TfrmUserManage::btnDownloadClick));
  connect(ui->btnDelete, &QPushButton::clicked, this, Handler(this, &TfrmUserManage::btnDeleteClick));
  connect(ui->btnEdit, &QPushButton::clicked, this, Handler(this, &TfrmUserManage::btnEditClick));
  connect(ui->btnAdd, &QPushButton::clicked, this, Handler(this, &TfrmUserManage::btnAddClick));
  connect(ui->btnClear, &QPushButton::clicked, this, Handler(this, &TfrmUserManage::btnClearClick));
  connect(ui->btnQuery, &QPushButton::clicked, this, Handler(this, &TfrmUserManage::btnQueryClick));
  connect(ui->btnPrint, &QPushButton::clicked, this, Handler(this, &TfrmUserManage::btnPrintClick));
  connect(ui->btnExport, &QPushButton::clicked, this, Handler(this, &TfrmUserManage::btnExportClick));
}

TfrmUserManage::~TfrmUserManage() = default;

QString TfrmUserManage::PanelText() const { return panel_->text(); }

void TfrmUserManage::FormShow() {
  TranslateForm(this);
  list_.FitColumns();
  // The controls follow the list the window shows from the start.
  dsUserDataChange();
}


void TfrmUserManage::RefreshList() {
  db::Query& qryUser = Data().qryUser;
  if (qryUser.IsOpen() && !qryUser.SqlLines().empty())
    Data().OpenQuery(qryUser.FirstLine(), qryUser);
  else
    TUser().OpenUserList("", qryUser, 0);
}

void TfrmUserManage::dsUserDataChange() {
  const bool hasRows = list_.HasRows() && !run_->Active();
  for (QPushButton* b : {ui->btnDelete, ui->btnEdit, ui->btnPrint, ui->btnExport, ui->btnClear})
    b->setEnabled(hasRows);
  panel_->setText(TranslateText("records") + ": " + QString::number(list_.Count()));
}

void TfrmUserManage::btnDownloadClick() {
  run_->Run([this](TLockFrame&) -> TOutcomeNotice {
    // The list shows the users marked present, also when an error ended
    // the download.
    Finally showList([] { TUser().OpenUserList(kPresentUsers, Data().qryUser, 0); });
    const TUserDownloadResult result = DownloadUsers(static_cast<std::uint16_t>(ui->eRecords->value()),
                                                     [this](const TBlockProgress&) { ShowProgress(); });
    return [this, result] { ShowDownloadOutcome(result); };
  });
}

// The list grows block by block, and the status bar counts it.
void TfrmUserManage::ShowProgress() {
  TUser().OpenUserList(kPresentUsers, Data().qryUser, 0);
  run_->Step();
}

void TfrmUserManage::ShowDownloadOutcome(const TUserDownloadResult& result) {
  switch (result.status) {
    case kStatusSuccess:
      ShowSuccess();
      return;
    case kStatusIdNotUsed:
    case kStatusNoRecord:
      if (list_.HasRows())
        ShowFail();
      else
        ShowStatusMessage(kStatusNoRecord);
      return;
    default:
      // A link that did not open says so. Users that came before the lock
      // fell silent or failed may not be all: the status says why.
      if (result.status == kStatusConnectionFailed || result.stored > 0)
        ShowLockOutcome(result.status);
      else
        ShowFail();
  }
}

void TfrmUserManage::btnDeleteClick() {
  if (!list_.HasRows()) return;
  const TListedUser user = ListedUser(Data().qryUser);

  bool deleteRan = false;
  // Once the operation is over: the list again, when a deletion was tried.
  Finally refresh([this, &deleteRan] {
    if (deleteRan) RefreshList();
  });
  run_->Run([&user, &deleteRan](TLockFrame& frame) -> TOutcomeNotice {
    TUser u;
    if (!u.CanDeleteUser(user.userName)) return [] { ShowTip("Can not delete all adminstrator"); };
    u.userName = user.userName;
    u.userType = user.userType;
    u.limited = user.limited;
    deleteRan = true;
    const DeviceStatus status = u.DeleteUser();
    if (status == kStatusSuccess) return [] { ShowSuccess(); };
    // The question joined from its translated pieces: the lock's answer,
    // then whether to delete the row anyway.
    const QString question =
        TranslateText(StatusText(status), true) + ", " + TranslateText("do you want to continue?", false);
    // Yes deletes the row while the lock keeps the user: Enter answers No.
    if (AskTranslatedYesNo(question, kQuestionWidth, TDefaultAnswer::No)) {
      frame.RestoreCursor();
      if (u.DeleteUserRow()) ShowSuccess();
    }
    return {};
  });
}

void TfrmUserManage::btnEditClick() {
  if (!list_.HasRows()) return;
  EditListedUser(this, Data().qryUser);
  RefreshList();
}

void TfrmUserManage::btnAddClick() {
  {
    TfrmUserAdd frmUserAdd(this);
    frmUserAdd.exec();
  }
  RefreshList();
}

void TfrmUserManage::btnClearClick() {
  // Yes empties the table for good: Enter answers No.
  if (!AskYesNo("do you make sure to clear datas of DB?", kClearQuestionWidth, TDefaultAnswer::No)) return;
  if (TUser().DeleteAllUsers())
    ShowSuccess();
  else
    ShowFail();
  RefreshList();
}

void TfrmUserManage::btnQueryClick() {
  // A number too long for any integer finds nobody and is said to be out
  // of range.
  const auto condition = UserQueryCondition(ui->eUserid->text(), ui->eUserName->text());
  if (!condition) {
    ShowRangeError();
    ui->eUserid->setFocus();
    return;
  }
  // The present mark plays no part: users the lock no longer holds are
  // found as well.
  TUser().OpenUserList(*condition, Data().qryUser, 0);
}

void TfrmUserManage::btnPrintClick() { list_.Print(kTemplate); }

void TfrmUserManage::btnExportClick() { list_.Export(kTemplate); }


}  // namespace orvo
