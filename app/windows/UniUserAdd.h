#pragma once
// The Add User dialog: a user the operator adds to the database, with
// number, name, sex and type. The lock is not told of the new user.

#include <QDialog>

#include <memory>

#include "app/ui/TForm.h"

namespace Ui {
class TfrmUserAdd;
}

namespace orvo {

class TfrmUserAdd : public TForm<QDialog> {
  Q_OBJECT

 public:
  explicit TfrmUserAdd(QWidget* parent = nullptr);
  ~TfrmUserAdd() override;

 private:
  void FormShow() override;
  void btnSaveClick();

  std::unique_ptr<Ui::TfrmUserAdd> ui;
};

}  // namespace orvo
