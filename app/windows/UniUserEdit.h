#pragma once
// The User Edit dialog: a user's name and sex. Its creator sets UserName,
// UserType and Limited to the row's current values before showing it; save
// writes the type and the limit code back unchanged.

#include <QDialog>

#include <cstdint>
#include <memory>

#include "app/ui/TForm.h"
#include "db/Database.h"

namespace Ui {
class TfrmUserEdit;
}

namespace orvo {

class TfrmUserEdit : public TForm<QDialog> {
  Q_OBJECT

 public:
  explicit TfrmUserEdit(QWidget* parent = nullptr);
  ~TfrmUserEdit() override;

  std::int32_t UserName = 0;  // the user number
  std::uint8_t UserType = 0;
  std::uint8_t Limited = 0;

 private:
  void FormShow() override;
  void btnSaveClick();

  std::unique_ptr<Ui::TfrmUserEdit> ui;
};

// The user of a user list's current row. The type is the row's own code:
// a list shows a type only when the type table knows it, and a type the
// table lacks must still reach the lock and stay in the row.
struct TListedUser {
  std::uint16_t userName = 0;
  std::uint8_t userType = 0;
  std::uint8_t limited = 0;
};
TListedUser ListedUser(const db::Query& list);

// Edits the user of the list's current row in the User Edit dialog.
void EditListedUser(QWidget* parent, const db::Query& list);

}  // namespace orvo
