// The report library opens the database with the key the program uses: a
// site that keys its database with a key of its own (Orvo.ini [db]
// password) prints and exports from it, where the library used to try the
// installed key and showed "The database could not be opened". A process of
// its own: the library keeps its first connection for the whole process.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include "reportlib/UniReport.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/reportlib/ModalScript.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

namespace orvo::test {
namespace {

const char* kUserList = "select userName,realName from ORVO_USERINFO order by userName";

TEST(ReportSiteKeyTest, ExportsFromADatabaseKeyedWithTheProgramsKey) {
  EnsureApplication();
  ProgramFolder folder;
  const std::string key = "Site-Key-4711";
  MakeDatabase(folder / "Orvo_Data.mdb", key);
  folder.WriteFile("Orvo.ini", "[db]\npassword=" + key + "\n");
  folder.WriteFile("Print.ini", "[info]\ndbname=Orvo_Data.mdb\n");
  const std::string tpl = (folder / "eng/userinfo.fr3").string();

  // A Print.ini that cannot be read is an error naming it, not an empty
  // file that would send the report to htldb.mdb.
  std::filesystem::remove(folder / "Print.ini");
  std::filesystem::create_symlink("Print.ini", folder / "Print.ini");
  QString message;
  ModalScript error;
  error.Then("frmReportError", [&](QWidget* w) {
    message = w->findChild<QLabel*>("lblMessage")->text();
    Click(w, "btnOK");
  });
  error.Start();
  ExportXLS_Eng(kUserList, tpl.c_str());
  EXPECT_TRUE(error.Done());
  EXPECT_TRUE(message.contains((folder / "Print.ini").c_str())) << message.toStdString();
  EXPECT_FALSE(message.contains(QString::fromStdString(key)));

  std::filesystem::remove(folder / "Print.ini");
  folder.WriteFile("Print.ini", "[info]\ndbname=Orvo_Data.mdb\n");
  const QString xls = QString::fromStdString((folder / "users.xls").string());
  ModalScript script;
  script.Then("dlgXlsOptions", [](QWidget* w) { Click(w, "btnOK"); })
      .Then("dlgSaveXls", [&](QWidget* w) { ChooseFile(w, xls); });
  script.Start();
  ExportXLS_Eng(kUserList, tpl.c_str());
  EXPECT_TRUE(script.Done()) << "windows seen: " << script.Seen().join(", ").toStdString();
  const auto sheet = ReadXls(xls)["sheets"].toArray()[0].toObject();
  EXPECT_GE(sheet["nrows"].toInt(), 1) << "the workbook was not written";
}

}  // namespace
}  // namespace orvo::test
