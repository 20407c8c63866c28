// OrvoManage: the data module first, then the main window; the exit code is
// always 0.
#include <QApplication>

#include "app/main/UniMain.h"
#include "app/store/ConfigFile.h"
#include "app/store/UniData.h"
#include "app/ui/Messages.h"
#include "app/ui/Translation.h"
#include "common/ProgramDir.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OrvoManage"));

  std::string failure;
  const auto data = orvo::TData::Create(&failure);
  if (!data) {
    // No language file is open yet, so these texts show as they stand. A
    // server's reason follows on a second line (a wrong address, a refused
    // password, a server without the schema): the site's administrator
    // needs it. It never holds the password.
    const bool onServer = !orvo::TConfigFile(orvo::ProgramDir() / "Orvo.ini").DatabaseServer().empty();
    orvo::ShowConnectFailNotice(onServer ? QString::fromStdString(failure) : QString());
    return 0;
  }

  orvo::UseQtTextsOf(orvo::LanguageChoice);
  orvo::TfrmMain frmMain;
  frmMain.show();
  app.exec();
  return 0;
}
