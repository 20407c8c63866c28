#include "app/windows/UniUserReport.h"

#include <QLabel>

#include <algorithm>

#include "app/store/UniData.h"
#include "app/store/UniUser.h"
#include "app/ui/QueryList.h"
#include "app/ui/ReportCondition.h"
#include "app/ui/Translation.h"
#include "app/ui/widgets/TLabeledEdit.h"
#include "app/windows/UniUserAdd.h"
#include "app/windows/UniUserEdit.h"
#include "ui_UniUserReport.h"

namespace orvo {
namespace {

constexpr const char* kTemplate = "userinfo.fr3";
// %1 the user's number, %2 the name.
constexpr const char* kDeleteQuestion = "delete user %1 %2 from the database? the lock keeps the user";
constexpr std::uint16_t kQuestionWidth = 350;

}  // namespace

TfrmUserReport::TfrmUserReport(QWidget* parent)
    : TForm(parent),
      ui(new Ui::TfrmUserReport),
      list_({{"userId", "no.", 64},
             {"userName", "user id", 60},
             {"realName", "name", 125},
             {"userSex", "sex", 50},
             {"usertype", "usertype", 237}},
            QStringLiteral("DataSource1")) {
  ui->setupUi(this);
  list_.ShowIn(*ui->DBGrid1);
  list_.OnChange([this] { DataSource1DataChange(); });

  connect(ui->btnQuery, &QPushButton::clicked, this, Handler(this, &TfrmUserReport::btnQueryClick));
  connect(ui->btnExport, &QPushButton::clicked, this, Handler(this, &TfrmUserReport::btnExportClick));
  connect(ui->btnPrint, &QPushButton::clicked, this, Handler(this, &TfrmUserReport::btnPrintClick));
  connect(ui->btnAdd, &QPushButton::clicked, this, Handler(this, &TfrmUserReport::btnAddClick));
  connect(ui->btnEdit, &QPushButton::clicked, this, Handler(this, &TfrmUserReport::btnEditClick));
  connect(ui->btnDelete, &QPushButton::clicked, this, Handler(this, &TfrmUserReport::btnDeleteClick));
}

TfrmUserReport::~TfrmUserReport() = default;

// The list stays empty until the first query.
void TfrmUserReport::FormShow() {
  TranslateForm(this);
  list_.FitColumns();
  // The two edits stand one above the other and start where the longer
  // label of the language ends.
  QLabel* labels[] = {ui->eUserid->EditLabel(), ui->eUserName->EditLabel()};
  const int width = std::max(labels[0]->sizeHint().width(), labels[1]->sizeHint().width());
  for (QLabel* label : labels) label->setMinimumWidth(width);
}


// Clear DB is never enabled here.
void TfrmUserReport::DataSource1DataChange() {
  const bool hasRows = list_.HasRows();
  for (QPushButton* b : {ui->btnEdit, ui->btnDelete, ui->btnPrint, ui->btnExport}) b->setEnabled(hasRows);
}

// The list keeps the operator's place: the row edited stays current, and
// after a deletion the row that took the deleted one's place.
void TfrmUserReport::RefreshList() {
  if (list_.Query().IsOpen() && !list_.Query().SqlLines().empty()) {
    const std::int64_t row = list_.Query().CurrentRow();
    Data().OpenQuery(list_.Query().FirstLine(), list_.Query());
    if (row > 0 && list_.Query().RowCount() > 0) list_.Query().SetCurrentRow(row);
  } else {
    btnQueryClick();
  }
}

void TfrmUserReport::btnQueryClick() {
  // A number too long for any integer finds nobody and is said to be out
  // of range.
  const auto condition = UserQueryCondition(ui->eUserid->text(), ui->eUserName->text());
  if (!condition) {
    ShowRangeError();
    ui->eUserid->setFocus();
    return;
  }
  conditionText_ =
      TReportCondition().Field("user id", ui->eUserid->text()).Field("name", ui->eUserName->text()).Text();
  TUser().OpenUserList(*condition, list_.Query(), 0);
}

// "Export" shows the preview, "Print" writes the XLS file.
void TfrmUserReport::btnExportClick() { list_.Print(kTemplate, conditionText_); }

void TfrmUserReport::btnPrintClick() { list_.Export(kTemplate, conditionText_); }

void TfrmUserReport::btnAddClick() {
  {
    TfrmUserAdd frmUserAdd(this);
    frmUserAdd.exec();
  }
  RefreshList();
}

void TfrmUserReport::btnEditClick() {
  if (!list_.HasRows()) return;
  EditListedUser(this, list_.Query());
  RefreshList();
}

// The row only: the lock keeps its registration of the user. The question
// names the user, as after a deletion the next user stands where this one
// stood, and Enter answers No.
void TfrmUserReport::btnDeleteClick() {
  if (!list_.HasRows()) return;
  TUser u;
  u.userName = static_cast<std::uint16_t>(list_.Query().Field("userName").AsInteger());
  const QString name = QString::fromStdString(list_.Query().Field("realName").AsText());
  const QString question =
      TranslateText(kDeleteQuestion, true).arg(QString::number(u.userName), name);
  if (!AskTranslatedYesNo(question, kQuestionWidth, TDefaultAnswer::No)) return;
  if (!u.DeleteUserRow()) ShowFail();
  RefreshList();
}

}  // namespace orvo
