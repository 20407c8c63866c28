// Record blocks from the lock's reply to x5.xml, and the record delete.

#include <pugixml.hpp>

#include "common/ExchangeFile.h"
#include "devlink/Boundary.h"
#include "devlink/RecordCommands.h"
#include "tests/devlink/ScriptedLock.h"

namespace orvo::test {
namespace {

using namespace devlink;

// Reply code the tests expect for a record read; 0xC4 replies stand for another command.
constexpr std::uint8_t kReadRecordReply = 0xC3;

// A 12-byte slot: record number, user id, open type, lock time.
Bytes Slot(std::uint32_t recordNo, std::uint16_t userId, std::uint8_t openType,
           std::string_view timeHex = "09 05 01 0E 1E 00") {
  // The record number goes out as three bytes, most significant first, so only its low 24 bits
  // survive; the user id takes two bytes in the same order.
  Bytes s{static_cast<std::uint8_t>(recordNo >> 16), static_cast<std::uint8_t>(recordNo >> 8),
          static_cast<std::uint8_t>(recordNo), static_cast<std::uint8_t>(userId >> 8),
          static_cast<std::uint8_t>(userId), openType};
  const Bytes t = Hex(timeHex);
  s.insert(s.end(), t.begin(), t.end());
  return s;
}

Bytes RecordReply(const std::vector<Bytes>& slots, std::uint8_t status = 0) {
  Bytes data;
  for (const Bytes& s : slots) data.insert(data.end(), s.begin(), s.end());
  return ReplyWithData(kReadRecordReply, status, 311, data);
}

// Defaulted == lets whole child lists be compared in assertions.
struct Child {
  std::string name;
  std::string value;
  bool operator==(const Child&) const = default;
};

// The file as an independent reader sees it: the document element's element
// children, each with its name and value.
std::vector<Child> Children(const std::filesystem::path& path) {
  // A file that fails to load is reported without stopping the test; the empty document then
  // yields no children.
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(path.c_str())) << path;
  std::vector<Child> out;
  for (pugi::xml_node n : doc.document_element().children())
    out.push_back({n.name(), n.attribute("value").value()});
  return out;
}

std::vector<std::string> Values(const std::vector<Child>& children) {
  std::vector<std::string> v;
  for (const Child& c : children) v.push_back(c.value);
  return v;
}

class RecordCommandsTest : public ScriptedLockTest {
 protected:
  std::filesystem::path X5() const { return folder / "xml" / "x5.xml"; }
};

// Three records fill 3 × 4 = 12 values, the rest stay empty, and the names cycle every four
// children. A midnight time is written as the date alone; month 13 decodes to the fallback
// 2000-01-01, also at midnight.
TEST_F(RecordCommandsTest, BlockOfThreeRecordsFillsTwelveOfAHundredChildren) {
  lock.Answer(RecordReply({Slot(1, 5, 2), Slot(2, 300, 1, "09 05 01 00 00 00"),
                           Slot(3, 7, 3, "09 0D 01 00 00 00")}));
  ASSERT_EQ(ReadRecord(device, 1, 1), 0);

  const std::vector<Child> children = Children(X5());
  ASSERT_EQ(children.size(), 100u);
  const char* names[] = {"recordno", "userid", "rectime", "backupno"};
  for (std::size_t k = 0; k < children.size(); ++k) {
    EXPECT_EQ(children[k].name, names[k % 4]) << k;
    if (k >= 12) {
      EXPECT_EQ(children[k].value, "") << k;
    }
  }
  const std::vector<std::string> values = Values(children);
  const std::vector<std::string> first(values.begin(), values.begin() + 12);
  EXPECT_EQ(first, (std::vector<std::string>{
                       "1", "5", "2009-05-01 14:30:00", "2",  //
                       "2", "300", "2009-05-01", "1",        // midnight: the date alone
                       "3", "7", "2000-01-01", "3"}));       // month 13: 2000-01-01 00:00:00
}

TEST_F(RecordCommandsTest, FirstEmptySlotEndsTheBlock) {
  // A slot with number, user and time all zero ends the block, so record 12 after it is never
  // written.
  lock.Answer(RecordReply({Slot(10, 1, 1), Slot(0, 0, 0, "00 00 00 00 00 00"), Slot(12, 1, 1)}));
  ASSERT_EQ(ReadRecord(device, 1, 10), 0);
  const auto values = Values(Children(X5()));
  EXPECT_EQ(values[0], "10");
  EXPECT_EQ(values[4], "") << "the slot after the empty one is not looked at";
}

TEST_F(RecordCommandsTest, EmptyFirstSlotWritesAnEmptyBlock) {
  lock.Answer(RecordReply({}));
  ASSERT_EQ(ReadRecord(device, 1, 0), 0);
  for (const std::string& v : Values(Children(X5()))) EXPECT_EQ(v, "");
}

TEST_F(RecordCommandsTest, RecordNumberZeroWithAUserIsARecord) {
  // Neither a zero record number nor a zero user alone ends the block; 0xFF0001 comes back as
  // 16711681, so all three number bytes are used.
  lock.Answer(RecordReply({Slot(0, 9, 1), Slot(0xFF0001, 0, 0)}));
  ASSERT_EQ(ReadRecord(device, 1, 0), 0);
  const auto values = Values(Children(X5()));
  EXPECT_EQ(values[0], "0");
  EXPECT_EQ(values[1], "9");
  EXPECT_EQ(values[4], "16711681") << "the first number byte is taken whole";
}

TEST_F(RecordCommandsTest, FailuresLeaveTheFileAlone) {
  // The file's text before the calls is the reference each failing case must leave unchanged.
  const std::string before = folder.ReadFile("xml/x5.xml");
  struct Case {
    const char* name;
    Bytes reply;
    std::uint8_t status;
  } cases[] = {
      {"lock refuses: no record", RecordReply({Slot(1, 1, 1)}, 11), 11},
      {"reply to another command", ReplyWithData(0xC4, 0, 311, Slot(1, 1, 1)), 8},
      {"reply breaks off before its status", Hex("F6 01 C3 00 00"), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lock.Answer(c.reply);
    EXPECT_EQ(ReadRecord(device, 1, 1), c.status);
    EXPECT_EQ(folder.ReadFile("xml/x5.xml"), before);
  }
}

// No answer at all costs the first send and a retry, each followed by the whole 105 ms wait.
TEST_F(RecordCommandsTest, SilentLockCostsTwoSendsAndTwoWaits) {
  EXPECT_EQ(ReadRecord(device, 1, 1), 8);
  EXPECT_EQ(lock.Sends(), 2);
  EXPECT_EQ(lock.Sleeps(), (std::vector<std::string>{"sleep 105", "sleep 105"}));
}

TEST_F(RecordCommandsTest, SecondTryCountsWhenTheFirstGotNothing) {
  // The first send gets silence, so the retry's answer is the one decoded.
  lock.Silence();
  lock.Answer(RecordReply({Slot(4, 4, 4)}));
  EXPECT_EQ(ReadRecord(device, 1, 4), 0);
  EXPECT_EQ(Values(Children(X5()))[0], "4");
}

TEST_F(RecordCommandsTest, PartialFirstReplyIsNotRetried) {
  // Any bytes from the first send count as a reply, so no retry is made and the broken reply gives
  // status 8.
  lock.Answer(Hex("F6 01"));  // something came: no second try
  lock.Answer(RecordReply({Slot(4, 4, 4)}));
  EXPECT_EQ(ReadRecord(device, 1, 4), 8);
  EXPECT_EQ(lock.Sends(), 1);
}

TEST_F(RecordCommandsTest, SlotCutShortIsNotARecord) {
  // Two whole slots, then the reply breaks off inside the third.
  Bytes reply = RecordReply({Slot(1, 1, 1), Slot(2, 2, 2), Slot(3, 3, 3)});
  // 9 header bytes + 2 × 12 slot bytes + 7 = 40, so the reply stops after 7 of the third slot's 12
  // bytes.
  reply.resize(9 + 2 * 12 + 7);
  lock.Answer(reply);
  ASSERT_EQ(ReadRecord(device, 1, 1), 0);
  const auto values = Values(Children(X5()));
  EXPECT_EQ(values[4], "2");
  EXPECT_EQ(values[8], "");
}

// With no x5.xml present the read still succeeds, and no file is created.
TEST_F(RecordCommandsTest, MissingFileIsSkippedWithoutError) {
  std::filesystem::remove(X5());
  lock.Answer(RecordReply({Slot(1, 1, 1)}));
  EXPECT_EQ(ReadRecord(device, 1, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(X5()));
}

// A file that is not XML makes the guarded call return 254 with an error text naming the file; a
// lock that itself answers 254 returns the same status and leaves the error text empty.
TEST_F(RecordCommandsTest, FileThatIsNotXmlIsALibraryErrorNamingTheFile) {
  folder.WriteFile("xml/x5.xml", "not xml at all");
  lock.Answer(RecordReply({Slot(1, 1, 1)}));
  const auto status =
      Guarded(kStatusLibraryError, [&] { return ReadRecord(device, 1, 1); });
  EXPECT_EQ(status, 254);
  EXPECT_NE(LastError().find(X5().string()), std::string::npos) << LastError();

  // The next call starts with no error; a lock answering 254 leaves none.
  lock.Answer(RecordReply({}, 254));
  EXPECT_EQ(Guarded(kStatusLibraryError, [&] { return ReadRecord(device, 1, 1); }), 254);
  EXPECT_EQ(LastError(), "");
}

// Reply bytes three and four are written back, most significant first (01 02 gives 258), on
// success, refusal or a reply to another command; two silent sends leave 0.
TEST_F(RecordCommandsTest, DeleteHandsBackReplyBytesThreeAndFourWhateverTheStatus) {
  struct Case {
    const char* name;
    std::vector<Bytes> replies;
    std::uint8_t status;
    std::uint16_t number;
  } cases[] = {
      {"success", {ReplyHeader(0xC4, 0, 0x01, 0x02)}, 0, 0x0102},
      {"refusal", {ReplyHeader(0xC4, 11, 0x00, 0x05)}, 11, 5},
      {"reply to another command", {ReplyHeader(0xC5, 0, 0x12, 0x34)}, 8, 0x1234},
      {"silent twice", {}, 8, 0},
      {"silent, then an answer", {{}, ReplyHeader(0xC4, 0, 0x00, 0x09)}, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh lock and device per case keep one case's scripted replies from reaching the next.
    ScriptedLock l;
    Device d(l);
    for (const Bytes& r : c.replies) l.Answer(r);
    // 0xBEEF would survive only if the delete never wrote the number, so every case's expected
    // value shows it was written.
    std::uint16_t number = 0xBEEF;
    EXPECT_EQ(DeleteRecord(d, 1, 0, number), c.status);
    EXPECT_EQ(number, c.number);
  }
}

}  // namespace
}  // namespace orvo::test
