#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "common/IniFile.h"
#include "tests/support/ProgramFolder.h"

namespace orvo {
namespace {

using test::TempDir;

TEST(IniFile, MissingFileSectionOrKeyReadsTheDefault) {
  TempDir dir;
  IniFile ini(dir / "none.ini");
  EXPECT_EQ(ini.ReadString("Sys", "port", "x"), "x");
  EXPECT_EQ(ini.ReadInteger("Sys", "port", 1), 1);
  EXPECT_FALSE(ini.HasKey("Sys", "port"));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
}

TEST(IniFile, SectionsAndKeysMatchWithoutRegardToCase) {
  TempDir dir;
  dir.WriteFile("a.ini", "[SYS]\r\nPort = 3 \r\n; comment\r\n[db]\r\ndbpath=\"/x y\"\r\n");
  IniFile ini(dir / "a.ini");
  EXPECT_EQ(ini.ReadInteger("sys", "PORT", 1), 3);
  EXPECT_EQ(ini.ReadString("Db", "DBPATH", ""), "/x y");
}

TEST(IniFile, IntegersThatAreNotNumbersReadAsTheDefault) {
  struct Case {
    const char* text;
    std::int64_t expected;
  } cases[] = {
      {"42", 42}, {" -7 ", -7}, {"+5", 5}, {"", 9}, {"abc", 9}, {"12abc", 9}, {"1.5", 9},
      {"99999999999999999999", 9},
      // Found by fuzzing: two signs were read as a negative number.
      {"+-5", 9}, {"-+5", 9}, {"--5", 9},
  };
  TempDir dir;
  for (const auto& c : cases) {
    dir.WriteFile("n.ini", std::string("[s]\nk=") + c.text + "\n");
    EXPECT_EQ(IniFile(dir / "n.ini").ReadInteger("s", "k", 9), c.expected) << c.text;
  }
}

TEST(IniFile, WriteCreatesTheFileAndKeepsOtherLines) {
  TempDir dir;
  IniFile ini(dir / "o.ini");
  ini.WriteInteger("Sys", "lock", 3418);
  EXPECT_EQ(IniFile(dir / "o.ini").ReadInteger("Sys", "lock", 0), 3418);

  dir.WriteFile("o.ini", "; settings\n[Sys]\nport=2\n\n[other]\nkey=v\n");
  ini.WriteInteger("sys", "baud", 9600);  // new key in an existing section
  ini.WriteInteger("SYS", "PORT", 4);     // existing key, other letter case
  ini.WriteString("lockrc", "1", "61");   // new section
  EXPECT_EQ(dir.ReadFile("o.ini"),
            "; settings\n[Sys]\nport=4\nbaud=9600\n\n[other]\nkey=v\n[lockrc]\n1=61\n");
}

TEST(IniFile, SeesChangesMadeByAnotherWriter) {
  TempDir dir;
  IniFile reader(dir / "c.ini");
  EXPECT_EQ(reader.ReadInteger("s", "k", 0), 0);
  IniFile(dir / "c.ini").WriteInteger("s", "k", 5);
  EXPECT_EQ(reader.ReadInteger("s", "k", 0), 5);
}

// Found by fuzzing: a write turned every CR LF into LF, dropped a stray CR
// at the end of a line it did not touch, and dropped the byte-order mark.
TEST(IniFile, WriteKeepsTheLineBreaksOfTheFile) {
  TempDir dir;
  dir.WriteFile("b.ini", "\xEF\xBB\xBF; settings\r\n[s]\r\nk=1\r\r\nj=2\n");
  IniFile(dir / "b.ini").WriteString("s", "new", "3");
  EXPECT_EQ(dir.ReadFile("b.ini"), "\xEF\xBB\xBF; settings\r\n[s]\r\nk=1\r\r\nj=2\nnew=3\r\n");
  // A rewritten line keeps its line break; the stray CR was part of its
  // old value.
  IniFile(dir / "b.ini").WriteString("S", "K", "4");
  IniFile(dir / "b.ini").WriteString("t", "x", "5");
  EXPECT_EQ(dir.ReadFile("b.ini"), "\xEF\xBB\xBF; settings\r\n[s]\r\nk=4\r\nj=2\nnew=3\r\n[t]\r\nx=5\r\n");
}

// Found by fuzzing: a change of the same size within the file system's
// clock tick kept the same time stamp, and an object that had read the file
// went on reading the old value.
TEST(IniFile, SeesAChangeOfTheSameSizeAndTimeStamp) {
  TempDir dir;
  dir.WriteFile("c.ini", "[s]\nk=1\n");
  const auto stamp = std::filesystem::last_write_time(dir / "c.ini");
  IniFile reader(dir / "c.ini");
  EXPECT_EQ(reader.ReadInteger("s", "k", 0), 1);
  dir.WriteFile("c.ini", "[s]\nk=2\n");
  std::filesystem::last_write_time(dir / "c.ini", stamp);
  EXPECT_EQ(reader.ReadInteger("s", "k", 0), 2);
}

// Found by fuzzing: a rewritten line lost its indentation, and a first
// line " \xEF\xBB\xBFk=1" came back as a byte-order mark and the key "k".
TEST(IniFile, ARewrittenLineKeepsAllBeforeItsValue) {
  TempDir dir;
  dir.WriteFile("r.ini", " \xEF\xBB\xBFk=1\n[s]\n  Port = 3 \r\nbaud=\n");
  IniFile ini(dir / "r.ini");
  ini.WriteString("", "\xEF\xBB\xBFk", "2");
  ini.WriteString("S", "PORT", "4");
  ini.WriteString("s", "baud", "9600");
  EXPECT_EQ(dir.ReadFile("r.ini"), " \xEF\xBB\xBFk=2\n[s]\n  Port = 4\r\nbaud=9600\n");
  const IniFile fresh(dir / "r.ini");
  EXPECT_EQ(fresh.ReadInteger("", "\xEF\xBB\xBFk", 0), 2);
  EXPECT_EQ(fresh.ReadInteger("s", "port", 0), 4);
}

TEST(IniFile, Utf8ValuesAndByteOrderMark) {
  TempDir dir;
  dir.WriteFile("CHS.ini", "\xEF\xBB\xBF[package]\nsuccess=成功\n");
  EXPECT_EQ(IniFile(dir / "CHS.ini").ReadString("package", "Success", ""), "成功");
}

// The files in the folder, by name.
std::set<std::string> Entries(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.insert(entry.path().filename());
  return names;
}

// An Orvo.ini that could not be read was taken as empty: the defaults (the
// installed key, the default database) were used, and the next write
// replaced the file with the one key it wrote.
TEST(IniFile, AFileThatCannotBeReadIsAnErrorAndIsNeverWritten) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
  };
  std::vector<Case> cases = {
      {"a folder in its place", [](const TempDir& d) { std::filesystem::create_directory(d / "Orvo.ini"); }},
      {"a link to itself", [](const TempDir& d) { std::filesystem::create_symlink("Orvo.ini", d / "Orvo.ini"); }},
  };
  // Root reads any file whatever its mode; the two above fail for everyone.
  if (::geteuid() != 0) {
    cases.push_back({"no right to read it", [](const TempDir& d) {
                       d.WriteFile("Orvo.ini", "[db]\npassword=site key\n");
                       std::filesystem::permissions(d / "Orvo.ini", std::filesystem::perms::none);
                     }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir);
    const auto before = std::filesystem::symlink_status(dir / "Orvo.ini").type();
    IniFile ini(dir / "Orvo.ini");
    try {
      ini.ReadString("db", "password", "installed key");
      ADD_FAILURE() << "read as if empty";
    } catch (const SettingsFileError& e) {
      EXPECT_EQ(e.File(), dir / "Orvo.ini");
      EXPECT_NE(std::string(e.what()).find((dir / "Orvo.ini").string()), std::string::npos) << e.what();
    }
    EXPECT_THROW(ini.WriteInteger("lockrc", "1", 61), SettingsFileError);
    EXPECT_THROW(CheckSettingsFiles(dir.Path()), SettingsFileError);
    EXPECT_EQ(std::filesystem::symlink_status(dir / "Orvo.ini").type(), before);
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"Orvo.ini", "Orvo.ini.lock"}));
  }
  // Missing files are no error: the defaults stand.
  TempDir empty;
  EXPECT_NO_THROW(CheckSettingsFiles(empty.Path()));
}

// A key kept in a file of mode 0600 became world-readable with the next
// write, which made a new file of mode 0644.
TEST(IniFile, AWriteKeepsTheModeAndOwnerOfTheFile) {
  TempDir dir;
  dir.WriteFile("Orvo.ini", "[db]\npassword=site key\n");
  std::filesystem::permissions(dir / "Orvo.ini", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Root can give the file away; the write must give it back to its owner.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / "Orvo.ini").c_str(), 4321, 4322), 0);
  }
  IniFile(dir / "Orvo.ini").WriteInteger("lockrc", "1", 61);
  struct stat info {};
  ASSERT_EQ(::stat((dir / "Orvo.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }
  EXPECT_EQ(dir.ReadFile("Orvo.ini"), "[db]\npassword=site key\n[lockrc]\n1=61\n");
}

// A link planted under the name of the temporary file sent the settings
// into the file it pointed at.
TEST(IniFile, AWriteNeverFollowsALinkPlantedBesideTheFile) {
  TempDir dir;
  TempDir outside;
  outside.WriteFile("victim", "keep me");
  dir.WriteFile("Orvo.ini", "[Sys]\nport=2\n");
  std::filesystem::create_symlink(outside / "victim", dir / "Orvo.ini.tmp");
  IniFile(dir / "Orvo.ini").WriteInteger("Sys", "port", 3);
  EXPECT_EQ(outside.ReadFile("victim"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "Orvo.ini"));
  EXPECT_EQ(dir.ReadFile("Orvo.ini"), "[Sys]\nport=3\n");
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"Orvo.ini", "Orvo.ini.lock", "Orvo.ini.tmp"}));
}

// Two programs writing at once shared one temporary file, and the second
// rename threw away what the first had written.
TEST(IniFile, ProgramsWritingAtOnceKeepEachOthersKeys) {
  TempDir dir;
  constexpr int kWriters = 4;
  constexpr int kKeysEach = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      int failed = 0;
      IniFile ini(dir / "Orvo.ini");
      for (int k = 0; k < kKeysEach; ++k) {
        try {
          ini.WriteInteger("lockrc", std::to_string(w * 1000 + k), k);
        } catch (...) {
          failed = 1;
        }
      }
      ::_exit(failed);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  const IniFile ini(dir / "Orvo.ini");
  int missing = 0;
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeysEach; ++k) missing += ini.HasKey("lockrc", std::to_string(w * 1000 + k)) ? 0 : 1;
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"Orvo.ini", "Orvo.ini.lock"}));
}

TEST(IniFile, WriteToAnUnwritableFolderThrows) {
  IniFile ini("/proc/no-such-folder/x.ini");
  EXPECT_THROW(ini.WriteString("a", "b", "c"), std::runtime_error);
}

}  // namespace
}  // namespace orvo
