// OrvoManage: the data module first, then the main window; the exit code is
// always 0.
#include <QApplication>

#include "app/main/UniMain.h"
#include "app/store/UniData.h"
#include "app/ui/Messages.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OrvoManage"));

  const auto data = orvo::TData::Create();
  if (!data) {
    // No language file is open yet, so these texts show as they stand.
    orvo::ShowNotice("tip", "DB connected fail", "OK");
    return 0;
  }

  orvo::TfrmMain frmMain;
  frmMain.show();
  app.exec();
  return 0;
}
