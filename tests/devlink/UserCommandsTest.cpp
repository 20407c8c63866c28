// User blocks to x12.xml and the registration commands' replies.

#include <pugixml.hpp>

#include "devlink/UserCommands.h"
#include "tests/devlink/ScriptedLock.h"

namespace orvo::test {
namespace {

using namespace devlink;

// Each user entry is four bytes: the id high byte first, then the limit and the type.
Bytes Entry(std::uint16_t userId, std::uint8_t limit, std::uint8_t type) {
  return {static_cast<std::uint8_t>(userId >> 8), static_cast<std::uint8_t>(userId), limit, type};
}

// 50 entries, `entries` placed at their positions and the rest empty.
Bytes UserReply(const std::vector<std::pair<std::size_t, Bytes>>& entries, std::uint8_t status = 0) {
  // 200 data bytes hold 50 entries of 4; the 211-byte reply adds the 9 leading bytes, the check
  // byte and the end marker.
  Bytes data(200, 0);
  for (const auto& [k, e] : entries) std::copy(e.begin(), e.end(), data.begin() + 4 * k);
  return ReplyWithData(0xC8, status, 211, data);
}

// Takes the value attribute of each child of the root element, in document order.
std::vector<std::string> X12Values(const std::filesystem::path& path) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(path.c_str()));
  std::vector<std::string> v;
  for (pugi::xml_node n : doc.document_element().children()) v.push_back(n.attribute("value").value());
  return v;
}

// A password reply: the six-byte field at 12 to 17, the extra byte at 18.
Bytes PasswordReply(std::string_view fieldHex, std::uint8_t extra, std::uint8_t status = 0) {
  // Three zero bytes put the field at bytes 12 to 17 and the extra byte at 18; 21 bytes leave room
  // for the check and the end marker.
  Bytes data = Hex("00 00 00");
  const Bytes field = Hex(fieldHex);
  data.insert(data.end(), field.begin(), field.end());
  data.push_back(extra);
  return ReplyWithData(0xC1, status, 21, data);
}

class UserCommandsTest : public ScriptedLockTest {};

// Entries 2 to 4 are empty and skipped, so the entry at position 5 lands right after the second,
// at values 6 to 8.
TEST_F(UserCommandsTest, EmptyEntriesAreSkippedAndUsersPackedToTheFront) {
  lock.Answer(UserReply({{0, Entry(1, 0, 1)}, {1, Entry(300, 2, 0)}, {5, Entry(65535, 255, 3)}}));
  ASSERT_EQ(ReadUserInfo(device, 1, 0), 0);
  const auto values = X12Values(folder / "xml" / "x12.xml");
  ASSERT_EQ(values.size(), 150u);
  const std::vector<std::string> first(values.begin(), values.begin() + 9);
  EXPECT_EQ(first, (std::vector<std::string>{"1", "0", "1", "300", "2", "0", "65535", "255", "3"}));
  for (std::size_t i = 9; i < 150; ++i) EXPECT_EQ(values[i], "") << i;
}

TEST_F(UserCommandsTest, EntryCutShortIsSkipped) {
  Bytes reply = UserReply({{0, Entry(1, 0, 1)}, {1, Entry(2, 0, 1)}});
  // 15 bytes keep the 9 leading bytes, the first entry whole and two bytes of the second, which
  // must not be written.
  reply.resize(9 + 4 + 2);
  lock.Answer(reply);
  ASSERT_EQ(ReadUserInfo(device, 1, 0), 0);
  const auto values = X12Values(folder / "xml" / "x12.xml");
  EXPECT_EQ(values[0], "1");
  EXPECT_EQ(values[3], "");
}

TEST_F(UserCommandsTest, RefusalLeavesTheFileAlone) {
  const std::string before = folder.ReadFile("xml/x12.xml");
  lock.Answer(UserReply({{0, Entry(1, 0, 1)}}, 5));
  EXPECT_EQ(ReadUserInfo(device, 1, 0), 5);
  EXPECT_EQ(folder.ReadFile("xml/x12.xml"), before);
}

// The digits are the last four field bytes read high byte first, e.g. 00 01 E2 40 gives 123456;
// they are written with no terminator, so the rest of the buffer keeps its X bytes.
TEST_F(UserCommandsTest, PasswordDigitsWithoutTerminator) {
  struct Case {
    const char* name;
    const char* field;
    const char* digits;
  } cases[] = {
      {"six digits", "00 00 00 01 E2 40", "123456"},
      {"bytes 12 and 13 do not count", "FF 7F 00 01 E2 40", "123456"},
      {"zero", "00 00 00 00 00 00", "0"},
      {"largest number, ten digits", "00 00 FF FF FF FF", "4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new lock and device per case keep one case's unused script from answering the next.
    ScriptedLock l;
    Device d(l);
    l.Answer(PasswordReply(c.field, 0x5A));
    std::array<std::uint8_t, 10> buffer;
    buffer.fill('X');
    std::uint8_t extra = 0;
    ASSERT_EQ(ReadRegPassword(d, 1, 1, buffer, extra), 0);
    const std::string want = c.digits;
    const std::string got(buffer.begin(), buffer.end());
    EXPECT_EQ(got, want + std::string(10 - want.size(), 'X'));
    EXPECT_EQ(extra, 0x5A);
  }
}

// Cutting the success reply to 18 bytes drops the extra byte at 18, which is enough to leave both
// buffers untouched and give status 8.
TEST_F(UserCommandsTest, PasswordBuffersUntouchedUnlessSuccess) {
  struct Case {
    const char* name;
    Bytes reply;
    std::uint8_t status;
  } cases[] = {
      {"refusal", PasswordReply("00 00 00 01 E2 40", 1, 5), 5},
      {"no reply", {}, 8},
      {"success cut short before byte 18", Truncated(PasswordReply("00 00 00 01 E2 40", 1), 18), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLock l;
    Device d(l);
    l.Answer(c.reply);
    std::array<std::uint8_t, 10> buffer;
    buffer.fill('X');
    std::uint8_t extra = 0x77;
    EXPECT_EQ(ReadRegPassword(d, 1, 1, buffer, extra), c.status);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(10, 'X'));
    EXPECT_EQ(extra, 0x77);
  }
}

// The three zero bytes put the 338 fingerprint bytes at 12 to 349 of the 352-byte reply; cutting
// to 349 loses the last data byte, so the read gives status 8 and the buffer stays zero.
TEST_F(UserCommandsTest, FingerprintDataIsCopiedOnlyOnSuccess) {
  Bytes data(3, 0);
  for (int i = 0; i < 338; ++i) data.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  lock.Answer(ReplyWithData(0xC1, 0, 352, data));
  std::array<std::uint8_t, 338> buffer{};
  ASSERT_EQ(ReadRegFinger(device, 1, 1, buffer), 0);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin() + 3));

  Bytes cut = ReplyWithData(0xC1, 0, 352, data);
  cut.resize(349);
  lock.Answer(cut);
  std::array<std::uint8_t, 338> untouched{};
  EXPECT_EQ(ReadRegFinger(device, 1, 1, untouched), 8);
  EXPECT_EQ(untouched, (std::array<std::uint8_t, 338>{}));
}

// The first reply refuses and the second never comes, yet all three frames are sent and the result
// is the third reply's status; a third reply with code CA instead of CB counts as no reply, which
// gives status 8.
TEST_F(UserCommandsTest, EnrolmentGoesOnWhateverTheFirstTwoRepliesSay) {
  lock.Answer(ReplyHeader(0xC9, 4));
  lock.Silence();
  lock.Answer(ReplyHeader(0xCB, 6));
  EXPECT_EQ(RegFinger(device, 1, 300, 0), 6);
  EXPECT_EQ(lock.Sends(), 3);
  EXPECT_TRUE(lock.EveryReadBufferCleared()) << "one reply buffer serves all three frames";

  lock.Answer(ReplyHeader(0xC9, 0));
  lock.Answer(ReplyHeader(0xCA, 0));
  lock.Answer(ReplyHeader(0xCA, 0));  // third reply to the wrong command
  EXPECT_EQ(RegFinger(device, 1, 300, 0), 8);
}

TEST_F(UserCommandsTest, RegistrationRepliesPassTheLockStatusThrough) {
  lock.Answer(ReplyHeader(0xC2, 10));
  EXPECT_EQ(DeleteReg(device, 1, 300, 1), 10);
  lock.Answer(ReplyHeader(0xC2, 0));
  EXPECT_EQ(ClearReg(device, 1), 8) << "a reply to the delete does not answer the clear";
  lock.Answer(Hex("F6 01 CC 00 00 00 FF 00"));  // check byte and marker wrong: still accepted
  EXPECT_EQ(ClearReg(device, 1), 0);
}

}  // namespace
}  // namespace orvo::test
