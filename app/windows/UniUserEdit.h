#pragma once
// The User Edit dialog: a user's name and sex. Its creator sets UserName,
// UserType and Limited to the row's current values before showing it; save
// writes the type and the limit code back unchanged.

#include <QDialog>

#include <cstdint>
#include <memory>

#include "app/ui/TForm.h"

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

}  // namespace orvo
