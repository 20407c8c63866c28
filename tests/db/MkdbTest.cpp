// orvo-mkdb as a program: the database it makes opens with the key from
// Orvo.ini (or the installed key), the independent sqlcipher command reads
// it, and an existing database is never replaced unless asked.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

#include "common/IniFile.h"
#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

namespace orvo::db {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Outcome Shell(const std::string& command) {
  Outcome run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

Outcome Mkdb(const std::vector<std::string>& args) {
  std::string command = Quoted((test::BuildProgramDir() / "orvo-mkdb").string());
  for (const auto& a : args) command += " " + Quoted(a);
  return Shell(command);
}

// The sqlcipher command reading the file with the key, as a person would.
Outcome Sqlcipher(const TempDir& dir, const fs::path& file, const std::string& key, const std::string& sql) {
  dir.WriteFile("commands.sql", "PRAGMA key=" + QuoteText(key) + ";\n" + sql + "\n");
  return Shell("sqlcipher -batch " + Quoted(file.string()) + " < " + Quoted((dir / "commands.sql").string()));
}

bool Opens(const fs::path& file, const std::string& key) {
  try {
    Connection::Open(file.string(), key);
    return true;
  } catch (const Error&) {
    return false;
  }
}

std::int64_t UserCount(const fs::path& file, const std::string& key) {
  auto c = Connection::Open(file.string(), key);
  Query q(*c);
  q.SetSql("select count(*) from ORVO_USERINFO");
  q.Open();
  return q.At(0, 0).AsInteger();
}

TEST(MkdbTest, MakesTheInstalledDatabaseThatSqlcipherReads) {
  TempDir dir;
  const auto file = dir / "Orvo_Data.mdb";
  const Outcome run = Mkdb({file.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Opens(file, kInstalledKey));
  EXPECT_FALSE(Opens(file, "qorvex518"));

  const Outcome read = Sqlcipher(dir, file, kInstalledKey,
                             "select count(*) from ORVO_USERTYPE;\n"
                             "select name_ENG from ORVO_OPENTYPE where typeid=7;\n"
                             "select type_CHS from ORVO_LIMITED where limitedid=1;\n"
                             "select count(*) from sqlite_master where type='table';");
  EXPECT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, "15\nFingerprint and password\n管理员\n8\n");
  // Without the key the file is unreadable noise.
  EXPECT_NE(Sqlcipher(dir, file, "", "select count(*) from ORVO_USERTYPE;").output.find("not a database"),
            std::string::npos);
}

TEST(MkdbTest, TakesTheKeyFromOrvoIniAndNeverPrintsIt) {
  TempDir dir;
  IniFile(dir / "Orvo.ini").WriteString("db", "password", "beside-key");
  const Outcome beside = Mkdb({(dir / "a.mdb").string()});
  ASSERT_EQ(beside.exitCode, 0) << beside.output;
  EXPECT_TRUE(Opens(dir / "a.mdb", "beside-key"));
  EXPECT_FALSE(Opens(dir / "a.mdb", kInstalledKey));
  EXPECT_EQ(beside.output.find("beside-key"), std::string::npos) << beside.output;

  IniFile(dir / "other.ini").WriteString("DB", "Password", "other-key");
  const Outcome other = Mkdb({"--ini", (dir / "other.ini").string(), (dir / "b.mdb").string()});
  ASSERT_EQ(other.exitCode, 0) << other.output;
  EXPECT_TRUE(Opens(dir / "b.mdb", "other-key"));

  // An empty key would leave the file unprotected.
  IniFile(dir / "empty.ini").WriteString("db", "password", "");
  const Outcome empty = Mkdb({"--ini", (dir / "empty.ini").string(), (dir / "c.mdb").string()});
  EXPECT_EQ(empty.exitCode, 1) << empty.output;
  EXPECT_FALSE(fs::exists(dir / "c.mdb"));
}

TEST(MkdbTest, KeepsAnExistingDatabaseUnlessForced) {
  test::ProgramFolder folder;
  const auto file = test::InstallDatabase(folder);
  Connection::Open(file.string(), kInstalledKey)->Execute("insert into ORVO_USERINFO(userName) values (5)");

  for (const auto& args : {std::vector<std::string>{file.string()},
                           std::vector<std::string>{"--schema", (test::SourceDataDir() / "schema.sql").string(),
                                                    file.string()}}) {
    const Outcome refused = Mkdb(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    EXPECT_EQ(UserCount(file, kInstalledKey), 1);
  }

  const Outcome kept = Mkdb({"--if-missing", file.string()});
  EXPECT_EQ(kept.exitCode, 0) << kept.output;
  EXPECT_EQ(UserCount(file, kInstalledKey), 1);

  // A replacement that fails keeps the old database.
  folder.WriteFile("broken.sql", "create table x (a); this is not sql;");
  const Outcome broken = Mkdb({"--force", "--schema", (folder / "broken.sql").string(), file.string()});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(UserCount(file, kInstalledKey), 1);

  const Outcome forced = Mkdb({"--force", file.string()});
  ASSERT_EQ(forced.exitCode, 0) << forced.output;
  EXPECT_EQ(UserCount(file, kInstalledKey), 0);
  for (const auto& entry : fs::directory_iterator(folder.Path()))
    EXPECT_NE(entry.path().extension(), ".new") << entry.path();
}

TEST(MkdbTest, UsesTheSchemaGiven) {
  TempDir dir;
  dir.WriteFile("tiny.sql", "create table only_this (n INTEGER); insert into only_this values (3);");
  const Outcome run = Mkdb({"--schema", (dir / "tiny.sql").string(), (dir / "t.mdb").string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Sqlcipher(dir, dir / "t.mdb", kInstalledKey, "select n from only_this;").output, "3\n");

  const Outcome missing = Mkdb({"--schema", (dir / "none.sql").string(), (dir / "u.mdb").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_FALSE(fs::exists(dir / "u.mdb"));
}

TEST(MkdbTest, RefusesABadCommandLine) {
  TempDir dir;
  const std::vector<std::string> cases[] = {
      {},
      {"--schema"},
      {"--frobnicate", (dir / "x.mdb").string()},
      {(dir / "x.mdb").string(), (dir / "y.mdb").string()},
  };
  for (const auto& args : cases) {
    const Outcome run = Mkdb(args);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("usage:"), std::string::npos) << run.output;
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The build leaves a complete program folder, database included.
TEST(MkdbTest, TheBuildsProgramFolderHasItsDatabase) {
  EXPECT_TRUE(Opens(test::BuildProgramDir() / kInstalledFileName, kInstalledKey));
}

}  // namespace
}  // namespace orvo::db
