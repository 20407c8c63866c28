#include <gtest/gtest.h>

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

TEST(IniFile, WriteToAnUnwritableFolderThrows) {
  IniFile ini("/proc/no-such-folder/x.ini");
  EXPECT_THROW(ini.WriteString("a", "b", "c"), std::runtime_error);
}

}  // namespace
}  // namespace orvo
