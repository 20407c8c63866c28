/*
 * Shows and saves one user's name and sex. FormShow loads the user whose number the creator put in
 * UserName. btnSaveClick writes the name and sex back with the UserType and Limited the creator
 * set, keeping the dialog open on a missing user or a database error. ListedUser reads a list
 * row's user, and EditListedUser hands it to the dialog before running it modally.
 */
#include "app/windows/UniUserEdit.h"

#include <QLabel>
#include <QScreen>

#include <algorithm>

#include "app/store/UniUser.h"
#include "app/ui/Translation.h"
#include "app/ui/widgets/TLabeledEdit.h"
#include "app/ui/MessageWindows.h"
#include "ui_UniUserEdit.h"

namespace orvo {

TfrmUserEdit::TfrmUserEdit(QWidget* parent) : TForm(parent), ui(new Ui::TfrmUserEdit) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  ui->cbbSex->setCurrentIndex(-1);
  connect(ui->btnSave, &QPushButton::clicked, this, Handler(this, &TfrmUserEdit::btnSaveClick));
}

TfrmUserEdit::~TfrmUserEdit() = default;

void TfrmUserEdit::FormShow() {
  TranslateForm(this);
  // The label holds the number that btnSaveClick reads back and saves under.
  ui->lUserName->setText(QString::number(UserName));
  TUser u;
  u.userName = static_cast<std::uint16_t>(UserName);
  u.LoadUser();
  ui->eRealName->setText(u.realName);
  // A sex stored in another language, or none, chooses nothing.
  ui->cbbSex->setCurrentIndex(ui->cbbSex->findText(u.userSex));

  // The name's edit carries its own label: it starts where the other
  // fields start.
  int labelWidth = ui->eRealName->EditLabel()->sizeHint().width() - ui->fields->horizontalSpacing();
  for (QLabel* label : {ui->Label2, ui->Label1}) labelWidth = std::max(labelWidth, label->sizeHint().width());
  for (QLabel* label : {ui->Label2, ui->Label1}) label->setMinimumWidth(labelWidth);
  ui->eRealName->EditLabel()->setMinimumWidth(labelWidth + ui->fields->horizontalSpacing());

  // The layout's own size, grown to at least 260 by 150, so a short translation cannot shrink the
  // dialog below that.
  setFixedSize(sizeHint().expandedTo(QSize(260, 150)));
  CentreOnScreen(this);
}

void TfrmUserEdit::btnSaveClick() {
  TUser u;
  u.userName = static_cast<std::uint16_t>(ui->lUserName->text().toUInt());
  u.userType = UserType;
  u.limited = Limited;
  u.realName = ui->eRealName->text();
  u.userSex = ui->cbbSex->currentText();
  // Nothing changed: the dialog stays open and says why.
  try {
    if (!u.UpdateUser()) {
      ShowTip("No user");  // another PC deleted the user meanwhile
      return;
    }
  } catch (const db::Error& e) {
    ShowNotStored("the user was not saved", e);
    return;
  }
  accept();
}

TListedUser ListedUser(const db::Query& list) {
  TUser u;
  u.userName = static_cast<std::uint16_t>(list.Field("userName").AsInteger());
  u.userType = static_cast<std::uint8_t>(list.Field("typeid").AsInteger());
  u.LoadUser();
  // The limit code comes from the row's limited column, not from the loaded user.
  return {u.userName, u.userType, static_cast<std::uint8_t>(list.Field("limited").AsInteger())};
}

void EditListedUser(QWidget* parent, const db::Query& list) {
  const TListedUser user = ListedUser(list);
  TfrmUserEdit dialog(parent);
  dialog.UserName = user.userName;
  dialog.UserType = user.userType;
  dialog.Limited = user.limited;
  // The dialog's result is ignored, so the caller cannot tell a save from a cancel and reloads its
  // list either way.
  dialog.exec();
}

}  // namespace orvo
