// OrvoManage: the data module first, then the main window; the exit code is
// always 0.
#include <QApplication>

#include "app/shell/UniMain.h"
#include "app/store/UniData.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OrvoManage"));

  const auto data = orvo::TData::Create();
  if (!data) return 0;  // the database could not be opened; the notice was shown

  orvo::TfrmMain frmMain;
  frmMain.show();
  app.exec();
  return 0;
}
