// The exchange files: what the writer leaves, what the reader accepts, and
// the record time text between them.

#include <pugixml.hpp>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "common/ExchangeFile.h"
#include "common/RecTime.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

class ExchangeFileTest : public ::testing::Test {
 protected:
  ProgramFolder folder;
  const std::array<std::string, 3> names{"userid", "limited", "backupno"};
};

// Any exception whose message names the file.
template <class F>
void ExpectFailureNaming(F&& f, const std::filesystem::path& file) {
  try {
    f();
    ADD_FAILURE() << "no error raised";
  } catch (const ExchangeFileError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

TEST_F(ExchangeFileTest, InstalledFileWithCommentsAndOldChildrenGetsExactlyTheNewChildren) {
  folder.WriteFile("xml/x12.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!-- installed -->\n"
                   "<users>\n  <!-- hand edit -->\n  <old value=\"1\"><deep/></old>\n  text\n"
                   "  <old value=\"2\"/>\n</users>\n");
  const std::vector<std::string> values{"7", "1", "2", "8", "0", "3"};
  WriteExchangeFile("x12.xml", names, values);

  const std::string text = folder.ReadFile("xml/x12.xml");
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
  EXPECT_NE(text.find("<users><userid value=\"7\"/><limited value=\"1\"/>"), std::string::npos)
      << "document element kept, no whitespace between the children: " << text;

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((folder / "xml/x12.xml").c_str(), pugi::parse_full));
  std::vector<std::string> seen;
  for (pugi::xml_node n : doc.document_element().children())
    seen.push_back(std::string(n.name()) + "=" + n.attribute("value").value());
  EXPECT_EQ(seen, (std::vector<std::string>{"userid=7", "limited=1", "backupno=2", "userid=8",
                                            "limited=0", "backupno=3"}));
}

// Found by fuzzing: the writer saved every file as UTF-8 without a
// byte-order mark under the declaration it kept, so a file declared
// ISO-8859-1 was read back the next time as Latin-1 bytes of UTF-8 and its
// document element changed its name with every write.
TEST_F(ExchangeFileTest, WriterKeepsTheEncodingOfTheFile) {
  struct Case {
    const char* name;
    std::string installed;
    std::string start;  // how the written file begins
  };
  auto utf16 = [](std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r\xE9" "cords/>";
  const std::string bom = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<records/>";
  const std::string wide = utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<records/>");
  const Case cases[] = {
      {"ISO-8859-1", latin1, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r\xE9" "cords>"},
      {"UTF-8 with a byte-order mark", bom, "\xEF\xBB\xBF<?xml version=\"1.0\"?><records>"},
      {"UTF-16", wide, utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><records>")},
  };
  const std::array<std::string, 4> recordNames{"recordno", "userid", "rectime", "backupno"};
  const std::vector<std::string> values{"1", "12", "2009-05-01 14:30:00", "3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.WriteFile("xml/x5.xml", c.installed);
    WriteExchangeFile("x5.xml", recordNames, values);
    WriteExchangeFile("x5.xml", recordNames, values);
    EXPECT_EQ(folder.ReadFile("xml/x5.xml").rfind(c.start, 0), 0u);
    std::vector<std::string> readNames(4), readValues(4);
    ReadExchangeFile("x5.xml", readNames, readValues);
    EXPECT_EQ(readValues, values);
  }
}

TEST_F(ExchangeFileTest, WriterFailuresNameTheFile) {
  const std::vector<std::string> values{"1"};
  const auto path = folder / "xml" / "x12.xml";
  for (const char* content : {"<users><open></users>", "<?xml version=\"1.0\"?><!-- none -->"}) {
    SCOPED_TRACE(content);
    folder.WriteFile("xml/x12.xml", content);
    ExpectFailureNaming([&] { WriteExchangeFile("x12.xml", names, values); }, path);
  }
}

// A write cut short (here by a file size limit, as by a full disk) is
// reported, and leaves the old file whole for the next write to read.
TEST_F(ExchangeFileTest, AWriteCutShortLeavesTheOldFileWhole) {
  const std::string old = "<?xml version=\"1.0\"?><users><userid value=\"1\"/></users>";
  folder.WriteFile("xml/x12.xml", old);
  const std::vector<std::string> values(3000, "65535");
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteExchangeFile("x12.xml", names, values);
    } catch (const ExchangeFileError&) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the failure is reported";
  EXPECT_EQ(folder.ReadFile("xml/x12.xml"), old);
  for (const auto& entry : std::filesystem::directory_iterator(folder / "xml"))
    EXPECT_EQ(entry.path().filename().string().rfind("x12.xml.", 0), std::string::npos) << entry.path();
  WriteExchangeFile("x12.xml", names, values);
  std::array<std::string, 3> n;
  std::vector<std::string> v(values.size());
  ReadExchangeFile("x12.xml", n, v);
  EXPECT_EQ(v, values);
}

// A link planted in the xml folder under the name the writer once used for
// its new file sent the records into the file it pointed at, outside.
TEST_F(ExchangeFileTest, AWriteNeverFollowsALinkPlantedBesideTheFile) {
  TempDir outside;
  outside.WriteFile("victim", "keep me");
  for (const char* planted : {"xml/x5.xml.new", "xml/x5.xml.tmp"})
    std::filesystem::create_symlink(outside / "victim", folder / planted);
  const std::vector<std::string> values{"1", "2", "3"};
  WriteExchangeFile("x5.xml", names, values);
  EXPECT_EQ(outside.ReadFile("victim"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "xml/x5.xml"));
  std::array<std::string, 3> n;
  std::vector<std::string> v(values.size());
  ReadExchangeFile("x5.xml", n, v);
  EXPECT_EQ(v, values);
}

TEST_F(ExchangeFileTest, AHandEditedDeclarationStillGivesAFileTheReaderTakes) {
  // A declaration the reader takes, holding what would end it early once
  // written back as it stands.
  folder.WriteFile("xml/x12.xml",
                   "<?xml e=\"<?pi ?>2009-05-0<?pi ?>1 14:30:00\"/>e.ncoding=\"Ivalencoding=\"latin1\"?>\n<r\xE9" "cords/>");
  const std::vector<std::string> values{"7", "1", "2"};
  WriteExchangeFile("x12.xml", names, values);
  std::array<std::string, 3> n;
  std::vector<std::string> v(3);
  ReadExchangeFile("x12.xml", n, v);
  EXPECT_EQ(v, values);
  // Well-formed for any XML reader, not only for ours.
  const std::string written = folder.ReadFile("xml/x12.xml");
  pugi::xml_document strict;
  EXPECT_TRUE(strict.load_buffer(written.data(), written.size(),
                                 pugi::parse_full | pugi::parse_wconv_attribute))
      << written;
}

// The file is rewritten for every block and not flushed to the disk, so a
// power cut may leave it empty; the next download writes it whole again.
TEST_F(ExchangeFileTest, AFileAPowerCutLeftEmptyIsWrittenWhole) {
  for (const char* file : {"x5.xml", "x12.xml"}) {
    SCOPED_TRACE(file);
    folder.WriteFile(std::string("xml/") + file, "");
    const std::vector<std::string> values{"7", "1", "2"};
    WriteExchangeFile(file, names, values);
    std::array<std::string, 3> n;
    std::vector<std::string> v(3);
    ReadExchangeFile(file, n, v);
    EXPECT_EQ(v, values);
  }
}

// Each write trades the new file for the old one: the file keeps its mode,
// holds the new values, and nothing is left beside it.
TEST_F(ExchangeFileTest, EachWriteLeavesTheNewFileAloneInItsPlace) {
  std::filesystem::permissions(folder / "xml/x5.xml", std::filesystem::perms(0640));
  for (const std::string last : {"1", "2", "3"}) {
    WriteExchangeFile("x5.xml", names, std::vector<std::string>{"9", "8", last});
    std::array<std::string, 3> n;
    std::vector<std::string> v(3);
    ReadExchangeFile("x5.xml", n, v);
    EXPECT_EQ(v[2], last);
  }
  EXPECT_EQ(std::filesystem::status(folder / "xml/x5.xml").permissions(), std::filesystem::perms(0640));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "xml"))
    files.push_back(entry.path().filename().string());
  std::ranges::sort(files);
  EXPECT_EQ(files, (std::vector<std::string>{"x12.xml", "x5.xml"}));
}

TEST_F(ExchangeFileTest, WriterSkipsAMissingFile) {
  std::filesystem::remove(folder / "xml" / "x12.xml");
  WriteExchangeFile("x12.xml", names, std::vector<std::string>{"1"});
  EXPECT_FALSE(std::filesystem::exists(folder / "xml" / "x12.xml"));
}

TEST_F(ExchangeFileTest, ReaderTakesElementChildrenOnly) {
  folder.WriteFile("xml/x12.xml",
                   "<?xml version=\"1.0\"?>\n<users>\n  <!-- c -->\n  <userid value=\"300\"/>\n"
                   "  <limited/>\n  <backupno value=\"2\"/>\n  <userid value=\"9\"/>\n</users>\n");
  std::array<std::string, 3> n;
  std::array<std::string, 4> v{"x", "x", "x", "x"};
  ReadExchangeFile("x12.xml", n, v);
  EXPECT_EQ(n, names);
  EXPECT_EQ(v, (std::array<std::string, 4>{"300", "", "2", "9"})) << "no attribute reads as empty";
}

TEST_F(ExchangeFileTest, WrittenFileReadsBack) {
  std::vector<std::string> values(150);
  values[0] = "65535";
  values[4] = "255";
  WriteExchangeFile("x12.xml", names, values);
  std::array<std::string, 3> n;
  std::vector<std::string> v(150, "stale");
  ReadExchangeFile("x12.xml", n, v);
  EXPECT_EQ(v, values);
}

TEST_F(ExchangeFileTest, ReaderFailuresNameTheFileAndKeepWhatWasRead) {
  const auto path = folder / "xml" / "x12.xml";
  std::array<std::string, 3> n;
  std::vector<std::string> v(150, "old");

  folder.WriteFile("xml/x12.xml", "<users><userid value=\"1\"/><limited value=\"2\"/></users>");
  ExpectFailureNaming([&] { ReadExchangeFile("x12.xml", n, v); }, path);
  EXPECT_EQ(v[0], "1");
  EXPECT_EQ(v[1], "2");
  EXPECT_EQ(v[2], "old");

  folder.WriteFile("xml/x12.xml", "<users><userid value=\"1\"/>");  // truncated
  ExpectFailureNaming([&] { ReadExchangeFile("x12.xml", n, v); }, path);

  std::filesystem::remove(path);
  ExpectFailureNaming([&] { ReadExchangeFile("x12.xml", n, v); }, path);
}

TEST(RecTimeTest, WrittenFormsReadBack) {
  const CivilDateTime afternoon{2009, 5, 1, 14, 30, 5, 0};
  const CivilDateTime midnight{2009, 5, 1, 0, 0, 0, 0};
  EXPECT_EQ(FormatRecTime(afternoon), "2009-05-01 14:30:05");
  EXPECT_EQ(FormatRecTime(midnight), "2009-05-01");
  EXPECT_EQ(FormatRecTime({2009, 5, 1, 0, 0, 1, 0}), "2009-05-01 00:00:01");
  EXPECT_EQ(ParseRecTime(FormatRecTime(afternoon)), afternoon);
  EXPECT_EQ(ParseRecTime(FormatRecTime(midnight)), midnight);
  EXPECT_EQ(ParseRecTime("2009-05-01 00:00:00"), midnight);
}

TEST(RecTimeTest, ReaderRejectsEveryOtherForm) {
  for (const char* text : {"", "2009-05-01 ", " 2009-05-01", "2009-5-1", "2009/05/01",
                           "2009-05-01T14:30:05", "2009-05-01 14:30", "2009-02-29",
                           "2009-05-01 24:00:00", "01.05.2009", "2009-05-01 14:30:05.000"}) {
    EXPECT_FALSE(ParseRecTime(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace orvo::test
