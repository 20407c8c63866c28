#include "app/windows/UniUserAdd.h"

#include <QLabel>
#include <QScreen>

#include <algorithm>

#include "app/store/Language.h"
#include "app/store/UniData.h"
#include "app/store/UniUser.h"
#include "app/ui/Translation.h"
#include "app/ui/widgets/TLabeledEdit.h"
#include "app/ui/MessageWindows.h"
#include "ui_UniUserAdd.h"

namespace orvo {
namespace {

// The type list always holds this many items, the list position plus 1
// being the type code.
constexpr int kUserTypes = 15;

}  // namespace

TfrmUserAdd::TfrmUserAdd(QWidget* parent) : TForm(parent), ui(new Ui::TfrmUserAdd) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  ui->cbbSex->setCurrentIndex(-1);
  connect(ui->btnSave, &QPushButton::clicked, this, Handler(this, &TfrmUserAdd::btnSaveClick));
}

TfrmUserAdd::~TfrmUserAdd() = default;

void TfrmUserAdd::FormShow() {
  TranslateForm(this);

  // The type names in type order, always fifteen: a shorter table repeats
  // its last name (an empty one gives empty items), a longer one is cut.
  ui->cbbUserType->clear();
  {
    const auto q = Data().NewQuery();
    Data().OpenQuery(LanguageChoice == 0 ? "select type_CHS from ORVO_USERTYPE order by typeid"
                                         : "select type_ENG from ORVO_USERTYPE order by typeid",
                     *q);
    const std::int64_t rows = q->RowCount();
    for (int i = 0; i < kUserTypes; ++i) {
      const QString name =
          rows == 0 ? QString() : QString::fromStdString(q->At(std::min<std::int64_t>(i, rows - 1), 0).AsText());
      ui->cbbUserType->addItem(name);
    }
  }
  ui->cbbUserType->setCurrentIndex(0);
  ui->eUserid->setValue(TUser().NextUserNumber());

  // The name's edit carries its own label: it starts where the other
  // fields start.
  int labelWidth = ui->eRealName->EditLabel()->sizeHint().width() - ui->fields->horizontalSpacing();
  for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3}) labelWidth = std::max(labelWidth, label->sizeHint().width());
  for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3}) label->setMinimumWidth(labelWidth);
  ui->eRealName->EditLabel()->setMinimumWidth(labelWidth + ui->fields->horizontalSpacing());

  setFixedSize(sizeHint().expandedTo(QSize(260, 180)));
  CentreOnScreen(this);
}

void TfrmUserAdd::btnSaveClick() {
  TUser u;
  u.userName = static_cast<std::uint16_t>(ui->eUserid->value());
  u.realName = ui->eRealName->text();
  u.userSex = ui->cbbSex->currentText();  // empty when none is chosen
  const int type = ui->cbbUserType->currentIndex();
  u.userType = type < 0 ? 0 : static_cast<std::uint8_t>(type + 1);
  if (u.UserExists()) {
    ShowTip("User Exists");  // the dialog stays open for a correction
    return;
  }
  // Stored with limit code 0 and marked present, as a user of the lock
  // would be. A refusal keeps the dialog open with the database's reason.
  try {
    u.AddUser();
  } catch (const db::Error& e) {
    ShowNotStored("the user was not saved", e);
    return;
  }
  accept();
}

}  // namespace orvo
