// Orvo.ini: defaults, held widths, bad values, writes.
#include "app/store/ConfigFile.h"

#include <gtest/gtest.h>

#include "tests/support/ProgramFolder.h"

namespace orvo {
namespace {

using test::ProgramFolder;

class ConfigFileTest : public ::testing::Test {
 protected:
  ProgramFolder folder;
  // Set after folder is made, since members are built in declaration order; naming the path
  // creates no file.
  std::filesystem::path ini = folder / "Orvo.ini";
};

TEST_F(ConfigFileTest, WithoutAFileEverySettingHasItsDefault) {
  const TConfigFile config(ini);
  EXPECT_EQ(config.DatabasePath(), folder / "Orvo_Data.mdb");
  EXPECT_EQ(config.DatabaseKey(), "qorvex517");
  EXPECT_EQ(config.ReadLanguageChoice(), 0);
  // The link settings are port, baud and dn, in that order, as the keys written in the tests below
  // show.
  EXPECT_EQ(config.ReadLinkSettings(), (LinkSettings{1, 19200, 1}));
  EXPECT_EQ(config.ReadLockType(), 3418);
  EXPECT_EQ(config.ReadLastRecord(1), "");
  EXPECT_FALSE(std::filesystem::exists(ini)) << "reading must not create the file";
}

// Each value keeps the bits its width holds: port 257 becomes 1 and dn 511 becomes 255 in eight
// bits, baud 4294986496 is 2^32 + 19200 so it reads 19200 in 32 bits, lock 65537 becomes 1 in 16
// bits, and choice 258 becomes 2 in eight.
TEST_F(ConfigFileTest, ValuesWiderThanTheirHeldWidthKeepTheirLowBits) {
  folder.WriteFile("Orvo.ini",
                   "[Sys]\nport=257\nbaud=4294986496\ndn=511\nlock=65537\n"
                   "[Language]\nchoice=258\n");
  const TConfigFile config(ini);
  EXPECT_EQ(config.ReadLinkSettings(), (LinkSettings{1, 19200, 255}));
  EXPECT_EQ(config.ReadLockType(), 1);
  EXPECT_EQ(config.ReadLanguageChoice(), 2);
}

TEST_F(ConfigFileTest, AValueThatIsNotANumberReadsAsTheDefault) {
  // Text, an empty value and a number with a tail such as 7x each fall back to the default on
  // their own, and the lower-case section names still match.
  folder.WriteFile("Orvo.ini", "[sys]\nPORT=COM3\nbaud=\ndn=7x\nlock=abc\n[language]\nchoice=en\n");
  const TConfigFile config(ini);
  EXPECT_EQ(config.ReadLinkSettings(), (LinkSettings{1, 19200, 1}));
  EXPECT_EQ(config.ReadLockType(), 3418);
  EXPECT_EQ(config.ReadLanguageChoice(), 0);
}

TEST_F(ConfigFileTest, SectionsAndKeysMatchWithoutRegardToCase) {
  folder.WriteFile("Orvo.ini", "[SYS]\nPort=3\nBAUD=38400\nDn=7\n");
  EXPECT_EQ(TConfigFile(ini).ReadLinkSettings(), (LinkSettings{3, 38400, 7}));
}

TEST_F(ConfigFileTest, AnotherDatabaseFileAndKeyAreTakenAsTheyStand) {
  // An absolute path is used without joining it to the program folder, and a key holding a space
  // is kept whole.
  folder.WriteFile("Orvo.ini", "[db]\ndbpath=/srv/locks/site2.mdb\npassword=other key\n");
  const TConfigFile config(ini);
  EXPECT_EQ(config.DatabasePath(), std::filesystem::path("/srv/locks/site2.mdb"));
  EXPECT_EQ(config.DatabaseKey(), "other key");
}

TEST_F(ConfigFileTest, TheFirstWriteCreatesTheFileAndEveryWriteIsReadBack) {
  TConfigFile config(ini);
  config.WriteLinkSettings({3, 38400, 7});
  ASSERT_TRUE(std::filesystem::exists(ini));
  config.WriteLockType(3407);
  config.WriteLanguageChoice(1);
  config.WriteLastRecord(7, 61);

  const TConfigFile again(ini);  // a second reader sees the file, not memory
  EXPECT_EQ(again.ReadLinkSettings(), (LinkSettings{3, 38400, 7}));
  EXPECT_EQ(again.ReadLockType(), 3407);
  EXPECT_EQ(again.ReadLanguageChoice(), 1);
  EXPECT_EQ(again.ReadLastRecord(7), "61");
  // Last records are kept per number, so writing the one for 7 leaves the one for 1 empty.
  EXPECT_EQ(again.ReadLastRecord(1), "");
}

TEST_F(ConfigFileTest, TheDatabaseKeyIsNeverWritten) {
  TConfigFile config(ini);
  config.WriteLinkSettings({1, 9600, 2});
  config.WriteLockType(0);
  config.WriteLanguageChoice(0);
  config.WriteLastRecord(2, 5);
  (void)config.DatabaseKey();
  const std::string text = folder.ReadFile("Orvo.ini");
  EXPECT_EQ(text.find("password"), std::string::npos) << text;
  EXPECT_EQ(text.find("qorvex517"), std::string::npos) << text;
}

TEST_F(ConfigFileTest, WritesKeepWhatTheOperatorPutInTheFile) {
  // Writing one key rewrites the file but keeps the other sections, their keys and the comment
  // lines as they were.
  folder.WriteFile("Orvo.ini", "[db]\npassword=site key\n; our lock\n[Sys]\nport=2\n");
  TConfigFile config(ini);
  config.WriteLockType(3429);
  const TConfigFile again(ini);
  EXPECT_EQ(again.DatabaseKey(), "site key");
  EXPECT_EQ(again.ReadLinkSettings().port, 2);
  EXPECT_NE(folder.ReadFile("Orvo.ini").find("; our lock"), std::string::npos);
}

}  // namespace
}  // namespace orvo
