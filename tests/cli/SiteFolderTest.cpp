// Where the program writes: the site folder rule, run as a site runs it,
// with orvo-cli copied into an install folder of its own (the unpacked
// folder, or the Debian package's folder with its PACKAGED mark) and
// nothing but the environment and the arguments to find the site by.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <functional>

#include "common/IniFile.h"
#include "common/ProgramDir.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

struct CliRun {
  int code = -1;
  QJsonObject json;
  std::string err;
};

class SiteFolderTest : public ::testing::Test {
 protected:
  SiteFolderTest() {
    install.CopyBinaries();
    test::InstallDatabase(install);  // the pristine database a site starts from
  }

  // orvo-cli of the install folder, with HOME in a folder of the test's, no
  // ORVO_PROGRAM_DIR, and ORVO_HOME only when given.
  CliRun Cli(const QStringList& args, const std::string& orvoHome = {}) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ORVO_PROGRAM_DIR", "ORVO_HOME", "XDG_DATA_HOME"}) env.remove(name);
    env.insert("HOME", QString::fromStdString(home.Path().string()));
    if (!orvoHome.empty()) env.insert("ORVO_HOME", QString::fromStdString(orvoHome));
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString((install / "orvo-cli").string()), args + QStringList{"--json"});
    EXPECT_TRUE(p.waitForFinished(60000));
    CliRun r{p.exitCode(), QJsonDocument::fromJson(p.readAllStandardOutput()).object(),
          p.readAllStandardError().toStdString()};
    return r;
  }

  std::string Folder(const CliRun& r) const { return r.json["folder"].toString().toStdString(); }
  fs::path UserSite() const { return home / ".local/share/OrvoManage"; }
  void MarkPackaged() const { install.WriteFile(kPackagedMarker, "the Debian package's folder\n"); }

  test::ProgramFolder install;
  test::TempDir home;
  test::TempDir elsewhere;
};

// Which folder each start takes, and that nothing lands in a packaged
// install folder.
TEST_F(SiteFolderTest, EachStartFindsItsSiteFolderByOneRule) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QStringList args;
    bool orvoHome;
    std::function<fs::path()> expected;
  };
  const std::vector<Case> cases{
      {"the unpacked folder writes beside the program", [] {}, {}, false, [&] { return install.Path(); }},
      {"--folder names it", [] {}, {"--folder", QString::fromStdString(elsewhere.Path().string())}, false,
       [&] { return elsewhere.Path(); }},
      {"ORVO_HOME names it", [] {}, {}, true, [&] { return elsewhere.Path(); }},
      {"--folder before ORVO_HOME", [] {}, {"--folder", QString::fromStdString(install.Path().string())}, true,
       [&] { return install.Path(); }},
      {"a packaged folder sends each user to a folder of their own", [&] { MarkPackaged(); }, {}, false,
       [&] { return UserSite(); }},
      {"a packaged folder with an Orvo.ini of its own keeps it",
       [&] {
         MarkPackaged();
         install.WriteFile("Orvo.ini", "[Sys]\nport=1\n");
       },
       {}, false, [&] { return install.Path(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(install / kPackagedMarker);
    fs::remove(install / "Orvo.ini");
    c.arrange();
    const CliRun r = Cli(QStringList{"locks"} + c.args, c.orvoHome ? elsewhere.Path().string() : std::string());
    EXPECT_EQ(Folder(r), c.expected().string()) << r.err;
  }
}

// The first start from the package makes the user's site folder from the
// install folder's pristine files; the second keeps what the first wrote.
TEST_F(SiteFolderTest, APackagedInstallMakesTheSiteFolderOnceAndKeepsIt) {
  MarkPackaged();
  // The package's files are read-only; the copies are the user's own, with
  // the mode their umask gives a new file (here a group's shared site).
  fs::permissions(install / "Orvo_Data.mdb", fs::perms(0444));
  const mode_t before = ::umask(002);
  const CliRun first = Cli({"locks", "add", "Back door", "--port", "2"});
  ::umask(before);
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(fs::status(UserSite() / "Orvo_Data.mdb").permissions(), fs::perms(0664));
  EXPECT_EQ(Folder(first), UserSite().string());
  for (const char* file : {"QXData.ini", "HComm.ini", "Print.ini", "xml/x5.xml", "xml/x12.xml", "Orvo_Data.mdb"})
    EXPECT_TRUE(fs::exists(UserSite() / file)) << file;
  EXPECT_FALSE(fs::exists(install / "Orvo.ini"));

  IniFile(UserSite() / "QXData.ini").WriteString("info", "s_readRecord", "900");
  const CliRun second = Cli({"locks"});
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(Folder(second), UserSite().string());
  EXPECT_EQ(IniFile(UserSite() / "QXData.ini").ReadString("info", "s_readRecord", ""), "900");
  bool listed = false;
  for (const auto& lock : second.json["locks"].toArray()) listed |= lock.toObject()["lock"].toString() == "Back door";
  EXPECT_TRUE(listed) << QJsonDocument(second.json).toJson().toStdString();
}

// A folder given for a new site starts from the pristine files too, and an
// install folder that no one may write (the package's, for anyone but root)
// is never needed.
TEST_F(SiteFolderTest, AFreshFolderGivenForASiteGetsThePristineFiles) {
  MarkPackaged();
  const fs::path site = elsewhere / "site";
  fs::create_directories(site);
  fs::permissions(install.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const CliRun r = Cli({"locks", "--folder", QString::fromStdString(site.string())});
  fs::permissions(install.Path(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Folder(r), site.string());
  EXPECT_TRUE(fs::exists(site / "Orvo_Data.mdb"));
  EXPECT_TRUE(fs::exists(site / "xml/x5.xml"));
}

// A PC of a site on a server begins its folder with its own Orvo.ini: it
// gets no database, but the exchange files every download writes into.
TEST_F(SiteFolderTest, AFolderBegunWithItsOwnSettingsGetsTheExchangeFiles) {
  const fs::path site = elsewhere / "site";
  fs::create_directories(site);
  elsewhere.WriteFile("site/Orvo.ini", "[Sys]\nlanguage=ENG\n");
  Cli({"status", "--folder", QString::fromStdString(site.string())});
  EXPECT_TRUE(fs::exists(site / "xml/x5.xml"));
  EXPECT_TRUE(fs::exists(site / "xml/x12.xml"));
  EXPECT_FALSE(fs::exists(site / "Orvo_Data.mdb")) << "the site's data is elsewhere";
  EXPECT_EQ(elsewhere.ReadFile("site/Orvo.ini"), "[Sys]\nlanguage=ENG\n");
}

// A site folder that cannot be made is named, with the reason.
TEST_F(SiteFolderTest, ASiteFolderThatCannotBeMadeIsNamed) {
  install.WriteFile("blocker", "a file where the folder should be");
  const CliRun r = Cli({"locks"}, (install / "blocker" / "site").string());
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(r.json["outcome"].toString(), "site folder not made") << r.err;
  EXPECT_NE(r.err.find((install / "blocker" / "site").string()), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvo
