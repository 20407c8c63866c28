// OrvoManage: the site folder first, then the data module, then the main
// window. The exit code is 0, but 1 when the site folder cannot be made, or
// when a settings file exists and cannot be read: taken as empty, it would
// send the records into another database under another key, and the next
// write would replace every setting in it.
#include <QApplication>
#include <QFileInfo>

#include <stdexcept>

#include "app/main/UniMain.h"
#include "app/store/ConfigFile.h"
#include "app/store/UniData.h"
#include "app/ui/Messages.h"
#include "app/ui/Translation.h"
#include "common/IniFile.h"
#include "common/ProgramDir.h"

namespace {

// The notice for a settings file that cannot be read, in the language of
// Orvo.ini when that one can be read, else as the text stands.
void ShowUnreadableSettingsFile(const orvo::SettingsFileError& error) {
  try {
    orvo::OpenLanguageFile(orvo::TConfigFile(orvo::SiteDir() / "Orvo.ini").ReadLanguageChoice());
  } catch (const orvo::SettingsFileError&) {
  }
  orvo::ShowTranslatedTip(orvo::TranslateText("The settings file cannot be read", true) + "\n" +
                          QString::fromStdString(error.File().string()) + "\n" +
                          QString::fromStdString(error.Reason()));
}

// --folder DIR (or --folder=DIR) names the site folder, as for orvo-cli.
// It travels on as ORVO_HOME, so that the restart after a language switch
// (a new process without arguments) keeps it.
void TakeSiteFolderArgument(const QStringList& args) {
  for (int k = 1; k < args.size(); ++k) {
    QString folder;
    if (args[k] == QLatin1String("--folder") && k + 1 < args.size()) folder = args[k + 1];
    if (args[k].startsWith(QLatin1String("--folder="))) folder = args[k].mid(9);
    if (!folder.isEmpty()) qputenv("ORVO_HOME", QFileInfo(folder).absoluteFilePath().toLocal8Bit());
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OrvoManage"));
  TakeSiteFolderArgument(QApplication::arguments());
  try {
    orvo::PrepareSiteDir();
  } catch (const std::runtime_error& e) {
    orvo::ShowTranslatedTip(QString::fromStdString(e.what()));
    return 1;
  }

  std::string failure;
  bool refused = false;
  std::unique_ptr<orvo::TData> data;
  try {
    orvo::CheckSettingsFiles(orvo::SiteDir());
    data = orvo::TData::Create(&failure);
  } catch (const orvo::SettingsFileError& e) {
    ShowUnreadableSettingsFile(e);
    return 1;
  } catch (const orvo::db::Error& e) {
    // The database opened but refused the start's first writes: the reason
    // (another program holds it, a full disk) is the operator's to know.
    failure = e.what();
    refused = true;
  }
  if (!data) {
    // No language file is open yet, so these texts show as they stand. A
    // server's reason follows on a second line (a wrong address, a refused
    // password, a server without the schema): the site's administrator
    // needs it. It never holds the password.
    const bool onServer = !orvo::TConfigFile(orvo::SiteDir() / "Orvo.ini").DatabaseServer().empty();
    orvo::ShowConnectFailNotice(onServer || refused ? QString::fromStdString(failure) : QString());
    return 0;
  }

  orvo::UseQtTextsOf(orvo::LanguageChoice);
  orvo::TfrmMain frmMain;
  frmMain.show();
  app.exec();
  return 0;
}
