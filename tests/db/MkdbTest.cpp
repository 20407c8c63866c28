// orvo-mkdb as a program: the database it makes opens with the key from
// Orvo.ini (or the installed key), the independent sqlcipher command reads
// it, and an existing database is never replaced unless asked.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/IniFile.h"
#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace orvo::db {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Holds the result of one shell command. exitCode stays -1 when popen returns null or when the
// process did not end by exiting, for example on a signal.
struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Wraps s in single quotes for the shell and turns each ' into '\'' (close, escaped quote,
// reopen). For example, O'Neil becomes 'O'\''Neil', and nothing inside the quotes is expanded.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Appends 2>&1 so that stderr shares the pipe, reads in 4096-byte chunks until fread returns 0,
// and then turns pclose's wait status into the exit code.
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

// Runs the orvo-mkdb from the build's program folder. The path and each argument are quoted, so a
// value with a space, such as "front desk", stays one argument.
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

// A failed open with the given key throws Error, which counts as not opening. Other exception
// types are not caught here.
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
  // A different key does not open the file.
  EXPECT_FALSE(Opens(file, "qorvex518"));

  const Outcome read = Sqlcipher(dir, file, kInstalledKey,
                             "select count(*) from ORVO_USERTYPE;\n"
                             "select name_ENG from ORVO_OPENTYPE where typeid=7;\n"
                             "select type_CHS from ORVO_LIMITED where limitedid=1;\n"
                             "select count(*) from sqlite_master where type='table';");
  EXPECT_EQ(read.exitCode, 0) << read.output;
  // In -batch mode each result is printed on its own line: the user type count, the name for
  // typeid 7, the CHS name for limitedid 1, and the table count.
  EXPECT_EQ(read.output, "15\nFingerprint and password\n管理员\n10\n");
  // Without the key the file is unreadable noise.
  EXPECT_NE(Sqlcipher(dir, file, "", "select count(*) from ORVO_USERTYPE;").output.find("not a database"),
            std::string::npos);
}

TEST(MkdbTest, TakesTheKeyFromOrvoIniAndNeverPrintsIt) {
  TempDir dir;
  // Orvo.ini sits in the same folder as a.mdb, and no --ini is passed.
  IniFile(dir / "Orvo.ini").WriteString("db", "password", "beside-key");
  const Outcome beside = Mkdb({(dir / "a.mdb").string()});
  ASSERT_EQ(beside.exitCode, 0) << beside.output;
  EXPECT_TRUE(Opens(dir / "a.mdb", "beside-key"));
  // The installed key does not open a file made with the ini's key.
  EXPECT_FALSE(Opens(dir / "a.mdb", kInstalledKey));
  // The key must appear in neither stdout nor stderr, since both are merged into output.
  EXPECT_EQ(beside.output.find("beside-key"), std::string::npos) << beside.output;

  // The section and key are written as "DB" and "Password", and the run still finds them.
  IniFile(dir / "other.ini").WriteString("DB", "Password", "other-key");
  const Outcome other = Mkdb({"--ini", (dir / "other.ini").string(), (dir / "b.mdb").string()});
  ASSERT_EQ(other.exitCode, 0) << other.output;
  EXPECT_TRUE(Opens(dir / "b.mdb", "other-key"));

  // An empty key would leave the file unprotected.
  IniFile(dir / "empty.ini").WriteString("db", "password", "");
  const Outcome empty = Mkdb({"--ini", (dir / "empty.ini").string(), (dir / "c.mdb").string()});
  // The run exits with 1 and leaves no file behind.
  EXPECT_EQ(empty.exitCode, 1) << empty.output;
  EXPECT_FALSE(fs::exists(dir / "c.mdb"));
}

TEST(MkdbTest, KeepsAnExistingDatabaseUnlessForced) {
  test::ProgramFolder folder;
  const auto file = test::InstallDatabase(folder);
  // The one user row tells this database apart from a freshly made one, whose user table is empty.
  Connection::Open(file.string(), kInstalledKey)->Execute("insert into ORVO_USERINFO(userName) values (5)");

  // With or without --schema, an existing file is refused with exit 1 and a hint that names
  // --force, and its user row stays.
  for (const auto& args : {std::vector<std::string>{file.string()},
                           std::vector<std::string>{"--schema", (test::SchemaDir() / "schema.sql").string(),
                                                    file.string()}}) {
    const Outcome refused = Mkdb(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    EXPECT_EQ(UserCount(file, kInstalledKey), 1);
  }

  // --if-missing treats the existing file as done: the run exits 0 and the contents are untouched.
  const Outcome kept = Mkdb({"--if-missing", file.string()});
  EXPECT_EQ(kept.exitCode, 0) << kept.output;
  EXPECT_EQ(UserCount(file, kInstalledKey), 1);

  // A replacement that fails keeps the old database.
  folder.WriteFile("broken.sql", "create table x (a); this is not sql;");
  // The second statement in broken.sql is not SQL, so even with --force the run exits 1.
  const Outcome broken = Mkdb({"--force", "--schema", (folder / "broken.sql").string(), file.string()});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(UserCount(file, kInstalledKey), 1);

  const Outcome forced = Mkdb({"--force", file.string()});
  ASSERT_EQ(forced.exitCode, 0) << forced.output;
  // The forced replacement holds a fresh, empty user table.
  EXPECT_EQ(UserCount(file, kInstalledKey), 0);
  // No file with the .new extension is left in the folder.
  for (const auto& entry : fs::directory_iterator(folder.Path()))
    EXPECT_NE(entry.path().extension(), ".new") << entry.path();
}

TEST(MkdbTest, UsesTheSchemaGiven) {
  TempDir dir;
  dir.WriteFile("tiny.sql", "create table only_this (n INTEGER); insert into only_this values (3);");
  const Outcome run = Mkdb({"--schema", (dir / "tiny.sql").string(), (dir / "t.mdb").string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // With no ini in dir, the file is keyed with the installed key and holds only what tiny.sql
  // made.
  EXPECT_EQ(Sqlcipher(dir, dir / "t.mdb", kInstalledKey, "select n from only_this;").output, "3\n");

  // A schema path that does not exist gives exit 1 and no database file.
  const Outcome missing = Mkdb({"--schema", (dir / "none.sql").string(), (dir / "u.mdb").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_FALSE(fs::exists(dir / "u.mdb"));
}

TEST(MkdbTest, RefusesABadCommandLine) {
  TempDir dir;
  // The cases are no arguments, --schema without its path, an unknown option, and two database
  // files.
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
  // A refused command line creates nothing in the folder.
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The build leaves a complete program folder, database included.
TEST(MkdbTest, TheBuildsProgramFolderHasItsDatabase) {
  EXPECT_TRUE(Opens(test::BuildProgramDir() / kInstalledFileName, kInstalledKey));
}


// Every row of a statement, fields joined by " | ".
std::vector<std::string> Rows(Connection& c, const std::string& sql) {
  Query q(c);
  q.SetSql(sql);
  q.Open();
  std::vector<std::string> rows;
  for (q.First(); !q.Eof(); q.Next()) {
    std::string row;
    // Each field is read as text at the cursor's current row, and the separator goes only between
    // fields.
    for (int i = 0; i < q.ColumnCount(); ++i) row += (i ? " | " : "") + q.At(q.CurrentRow(), i).AsText();
    rows.push_back(row);
  }
  return rows;
}

// A table's column names, in lower case.
std::vector<std::string> ColumnNames(Connection& c, const std::string& table) {
  Query q(c);
  // where 1=0 returns no rows but still reports every column.
  q.SetSql("select * from " + table + " where 1=0");
  q.Open();
  std::vector<std::string> names;
  for (int i = 0; i < q.ColumnCount(); ++i) {
    std::string n = q.ColumnName(i);
    // Names are lower-cased here and sorted below, so two engines that report the same columns in
    // a different case or order compare equal.
    for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The nine tables whose columns and rows must match between the server schema and a file.
constexpr const char* kTables[] = {"ORVO_USERINFO", "ORVO_RECORD",  "ORVO_BACKUPRECORD", "ORVO_PERIOD",
                                   "ORVO_PERIODMARK", "ORVO_USERTYPE", "ORVO_LIMITED", "ORVO_OPENTYPE",
                                   "controlLanguage"};

// The server's schema has the file's tables, columns and lookup rows (and
// the row number the file's engine keeps of its own).
TEST(MkdbServerTest, MakesTheSchemaOnceWithTheFilesTablesAndLookupRows) {
  ORVO_SKIP_WITHOUT_SERVER();
  test::ServerDatabase db(false);
  // --server takes the server's connection text in place of a database file.
  const Outcome made = Mkdb({"--server", db.Text()});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  TempDir dir;
  // A freshly made file with the installed key is the reference to compare against.
  auto file = Connection::Open(test::MakeDatabase(dir / "f.mdb", kInstalledKey).string(), kInstalledKey);
  auto server = db.Connect();
  for (const char* table : kTables) {
    SCOPED_TRACE(table);
    auto fileColumns = ColumnNames(*file, table);
    // On the server the two record tables carry an explicit rowid column. The file's engine keeps
    // its rowid hidden, so rowid is added to the file's list before comparing.
    if (std::string(table) == "ORVO_RECORD" || std::string(table) == "ORVO_BACKUPRECORD") {
      fileColumns.push_back("rowid");
      std::sort(fileColumns.begin(), fileColumns.end());
    }
    EXPECT_EQ(ColumnNames(*server, table), fileColumns);
    // order by 1 sorts both sides by their first column, so the row order does not depend on the
    // engine.
    EXPECT_EQ(Rows(*server, std::string("select * from ") + table + " order by 1"),
              Rows(*file, std::string("select * from ") + table + " order by 1"));
  }

  // A second run against the same server exits 1 and names the existing tables.
  const Outcome again = Mkdb({"--server", db.Text()});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.output.find("has the tables already"), std::string::npos) << again.output;
  // --if-missing accepts the complete schema with exit 0. Once one table is dropped, the same
  // command exits 1.
  EXPECT_EQ(Mkdb({"--server", db.Text(), "--if-missing"}).exitCode, 0);
  server->Execute("drop table ORVO_PERIOD");
  EXPECT_EQ(Mkdb({"--server", db.Text(), "--if-missing"}).exitCode, 1);
  // Exit 2 is expected for a file next to --server, for --force with --server, and for --copy-from
  // without --server.
  for (const auto& args : {std::vector<std::string>{"--server", db.Text(), (dir / "x.mdb").string()},
                           std::vector<std::string>{"--server", db.Text(), "--force"},
                           std::vector<std::string>{"--copy-from", (dir / "f.mdb").string()}}) {
    const Outcome run = Mkdb(args);
    EXPECT_EQ(run.exitCode, 2) << run.output;
  }
}

class MkdbCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server database is built only after this check, which is why db is an optional.
    ORVO_SKIP_WITHOUT_SERVER();
    db.emplace(false);
    file = test::MakeDatabase(dir / "site.mdb", kInstalledKey);
    // The site file is made with the installed key and then reshaped into the older layout below.
    auto c = Connection::Open(file.string(), kInstalledKey);
    // A file made before PCs shared a server: no station in the working
    // table, the period marks in ORVO_PERIOD, one set for the site, and no
    // list of locks: its records do not say which lock they came from.
    c->Execute(
        "drop table ORVO_PERIODMARK;"
        "drop table ORVO_LOCK;"
        "drop table ORVO_RECORD;"
        "create table ORVO_RECORD (recordNo INTEGER, userId INTEGER, opTime DATETIME, openType INTEGER);"
        "drop table ORVO_BACKUPRECORD;"
        "create table ORVO_BACKUPRECORD (recordNo INTEGER, userId INTEGER, opTime DATETIME, openType INTEGER);"
        "insert into ORVO_USERINFO values (1, 5, 'O''Neil', 'male', 4294967295, '', 1, 2, 1),"
        "  (2, 7, '张三', 'female', 0, 'fp', 0, 1, 0);"
        "insert into ORVO_RECORD values (1, 5, '2011-03-05 14:07:09', 1), (2, 7, '2011-03-05 15:00:00', 3);"
        "insert into ORVO_BACKUPRECORD values (1, 5, '2011-03-05 14:07:09', 1), (2, 7, '2011-03-05 15:00:00', 3),"
        "  (9, 5, '2011-03-05 14:07:09', 1), (3, 42, '2010-01-01 00:00:00', 9);"
        "insert into ORVO_PERIOD(userId, period1, period2, period3, selected) values"
        "  (5, '08:00:00~12:00:00', '13:00:00~18:00:00', '00:00:00~00:00:00', 1);"
        "update ORVO_OPENTYPE set name_ENG = 'Code' where typeid = 1;");
  }
  // Each copy names the station "front desk", which every copied record carries on the server.
  Outcome Copy() { return Mkdb({"--copy-from", file.string(), "--server", db->Text(), "--station", "front desk"}); }

  TempDir dir;
  std::optional<test::ServerDatabase> db;
  fs::path file;
};

TEST_F(MkdbCopyTest, MovesEveryTableInOneGoAndChecksTheCounts) {
  const Outcome copied = Copy();
  ASSERT_EQ(copied.exitCode, 0) << copied.output;
  // The file's four backup rows include record 9, which has the same user, time and open type as
  // record 1. So 3 rows are copied and 1 is reported as repeated.
  EXPECT_NE(copied.output.find("ORVO_BACKUPRECORD: 3 rows (1 repeated"), std::string::npos) << copied.output;
  EXPECT_NE(copied.output.find("every table's count checked"), std::string::npos) << copied.output;
  auto c = Connection::Open(file.string(), kInstalledKey);
  auto server = db->Connect();
  const std::string users = "select userId,userName,realName,userSex,psd,fingerMark,thetime,userType,limited "
                            "from ORVO_USERINFO order by userName";
  // The users arrive unchanged, including the quoted name and the 4294967295 in psd.
  EXPECT_EQ(Rows(*server, users), Rows(*c, users));
  // The working records carry the station given by --station.
  EXPECT_EQ(Rows(*server, "select recordNo,userId,opTime,openType,station from ORVO_RECORD order by rowid"),
            (std::vector<std::string>{"1 | 5 | 2011-03-05 14:07:09 | 1 | front desk",
                                      "2 | 7 | 2011-03-05 15:00:00 | 3 | front desk"}));
  // Dropping the repeat leaves row number 3 unused, and record 3, which is fourth in the file,
  // gets 4.
  EXPECT_EQ(Rows(*server, "select rowid,recordNo from ORVO_BACKUPRECORD order by rowid"),
            (std::vector<std::string>{"1 | 1", "2 | 2", "4 | 3"}));
  // No lock yet: the program's first start makes the site's first and gives
  // it every record of lock 0.
  EXPECT_EQ(Rows(*server, "select count(*) from ORVO_LOCK"), std::vector<std::string>{"0"});
  // The file had no lock column, so every copied record and backup row has lockId 0.
  EXPECT_EQ(Rows(*server,
                 "select distinct lockId from ORVO_RECORD union select distinct lockId from ORVO_BACKUPRECORD"),
            std::vector<std::string>{"0"});
  // These tables equal the file's, including the changed name_ENG of open type 1. The copy carries
  // the file's lookup values, not the freshly made ones.
  for (const char* table : {"ORVO_PERIOD", "ORVO_OPENTYPE", "ORVO_USERTYPE", "controlLanguage"})
    EXPECT_EQ(Rows(*server, std::string("select * from ") + table + " order by 1"),
              Rows(*c, std::string("select * from ") + table + " order by 1"))
        << table;
  // New rows are numbered after the copied ones.
  server->ExecuteOne("insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values (5,5,'2012-01-01 00:00:00',1)");
  // The new row gets 5, one past the highest copied row number, 4.
  EXPECT_EQ(Rows(*server, "select max(rowid) from ORVO_BACKUPRECORD"), std::vector<std::string>{"5"});

  // A second copy finds the data there and changes nothing.
  const Outcome again = Copy();
  // The second copy exits 1, reports that the data is already there, and leaves the user count at
  // 2.
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.output.find("already"), std::string::npos) << again.output;
  EXPECT_EQ(Rows(*server, "select count(*) from ORVO_USERINFO"), std::vector<std::string>{"2"});
}

TEST_F(MkdbCopyTest, ARowTheServerRefusesLeavesTheServerAsItWas) {
  // A fifth backup row is appended whose time the server refuses.
  Connection::Open(file.string(), kInstalledKey)
      ->Execute("insert into ORVO_BACKUPRECORD values (4, 7, 'not a time', 1)");
  const Outcome refused = Copy();
  EXPECT_EQ(refused.exitCode, 1);
  // The refusal names the table and the row by its position.
  EXPECT_NE(refused.output.find("ORVO_BACKUPRECORD row 5"), std::string::npos) << refused.output;
  // pg_tables lists PostgreSQL's tables with unquoted names folded to lower case, hence the
  // lower-case 'orvo%'.
  EXPECT_EQ(Rows(*db->Connect(), "select count(*) from pg_tables where tablename like 'orvo%'"),
            std::vector<std::string>{"0"})
      << "the schema made for the copy went with it";

  Connection::Open(file.string(), kInstalledKey)
      ->Execute("delete from ORVO_BACKUPRECORD where recordNo = 4; insert into ORVO_USERINFO(userId, userName) values (3, 7)");
  const Outcome twice = Copy();
  EXPECT_EQ(twice.exitCode, 1);
  // The repeated user number is reported with its row count, and the copy exits 1.
  EXPECT_NE(twice.output.find("7 (2 rows)"), std::string::npos) << twice.output;
}

// A site with named locks: the locks keep their ids (the gap a removed lock
// left included), so that every record and backup row keeps its lock, and
// a lock added on the server gets the next id.
TEST_F(MkdbCopyTest, TheLocksKeepTheirIdsAndTheRecordsTheirLock) {
  auto c = Connection::Open(file.string(), kInstalledKey);
  // The file gets a lock table with ids 2 and 5, plus a lock column on both record tables. Backup
  // records 1, 9 and 3 go to lock 2, and record 2 goes to lock 5.
  c->Execute(
      "create table ORVO_LOCK (lockId INTEGER primary key, lockName TEXT not null, portNo INTEGER not null default 1,"
      "  baudRate INTEGER not null default 19200, machineId INTEGER not null default 1,"
      "  lockType INTEGER not null default 3418, nextRecord INTEGER);"
      "insert into ORVO_LOCK values (2, 'Front door', 1, 19200, 1, 3418, 61),"
      "  (5, 'Back door', 2, 9600, 7, 3407, null);"
      "alter table ORVO_RECORD add column lockId INTEGER not null default 0;"
      "alter table ORVO_BACKUPRECORD add column lockId INTEGER not null default 0;"
      "update ORVO_RECORD set lockId = 2 where recordNo = 1;"
      "update ORVO_RECORD set lockId = 5 where recordNo = 2;"
      "update ORVO_BACKUPRECORD set lockId = case when recordNo = 2 then 5 else 2 end;"
      // The same event at the other door is another record.
      "insert into ORVO_BACKUPRECORD values (10, 5, '2011-03-05 14:07:09', 1, 5);");
  const Outcome copied = Copy();
  ASSERT_EQ(copied.exitCode, 0) << copied.output;
  // Both locks are copied and reported.
  EXPECT_NE(copied.output.find("ORVO_LOCK: 2 rows"), std::string::npos) << copied.output;

  auto server = db->Connect();
  const std::string locks = "select lockId,lockName,portNo,baudRate,machineId,lockType,nextRecord from ORVO_LOCK "
                            "order by lockId";
  // Every lock column arrives as it was, including the null nextRecord of lock 5.
  EXPECT_EQ(Rows(*server, locks), Rows(*c, locks));
  EXPECT_EQ(Rows(*server, "select recordNo,lockId from ORVO_RECORD order by rowid"),
            (std::vector<std::string>{"1 | 2", "2 | 5"}));
  // Record 9 is still dropped as a repeat of record 1 at lock 2. Record 10 has the same user, time
  // and type but is at lock 5, so it is kept, because the lock is part of the repeat test.
  EXPECT_EQ(Rows(*server, "select recordNo,lockId from ORVO_BACKUPRECORD order by rowid"),
            (std::vector<std::string>{"1 | 2", "2 | 5", "3 | 2", "10 | 5"}));
  server->ExecuteOne("insert into ORVO_LOCK(lockName) values ('Gate')");
  // The new lock gets 6, one past the highest copied id, 5, and the gaps below it stay unused.
  EXPECT_EQ(Rows(*server, "select lockId from ORVO_LOCK where lockName='Gate'"), std::vector<std::string>{"6"});
}

}  // namespace
}  // namespace orvo::db
