// Paced reads against fixed waits: the same replies decode the same way, a
// reply that pauses is read whole, a silent or slowing lock makes the link
// fall back to whole waits, and paced=0 sleeps every wait in full.

#include <fstream>
#include <sstream>

#include "devlink/ClockCommands.h"
#include "devlink/Connection.h"
#include "devlink/PeriodCommands.h"
#include "devlink/RecordCommands.h"
#include "tests/devlink/ScriptedLock.h"

namespace orvo::test {
namespace {

using namespace devlink;
using std::chrono::milliseconds;

// These must match the waits the table in kDistinctWaits gives the record read and the clock read;
// the log strings "sleep 108" and "within 108 ms" depend on them.
constexpr milliseconds kReadRecordWait{105};
constexpr milliseconds kReadDateTimeWait{108};

// kDistinctWaits must contain "paced=0": otherwise find returns npos and replace throws
// std::out_of_range. The appended gap=5 is the "sleep 5" that the paced log shows before a send.
std::string Ini(bool paced, const std::string& extra = "") {
  std::string text = kDistinctWaits;
  text.replace(text.find("paced=0"), 7, paced ? "paced=1" : "paced=0");
  return text + "gap=5\n" + extra;
}

// A missing file yields an empty string, so an outcome without x5.xml is just the status and a
// space.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Slot k carries record number k, user k+4, open type 1 and the clock bytes 09 05 01 0E 1E k; 25
// slots of 12 bytes give 300 data bytes. A nonzero status builds the full-length reply the lock
// pads a refusal to.
Bytes RecordBlock(std::uint8_t status = 0) {
  Bytes data;
  for (std::uint8_t k = 1; k <= 25; ++k) {
    const Bytes slot{0, 0, k, 0, static_cast<std::uint8_t>(k + 4), 1, 9, 5, 1, 14, 30, k};
    data.insert(data.end(), slot.begin(), slot.end());
  }
  return ReplyWithData(0xC3, status, 311, data);
}

// The reply code defaults to 0xC7; passing another code makes a reply to some other command. The
// data is 05 followed by the six clock bytes for 2009-05-01 14:30:00.
Bytes ClockReply(std::uint8_t code = 0xC7) { return ReplyWithData(code, 0, 18, Hex("05 09 05 01 0E 1E 00")); }

class PacedExchangeTest : public ScriptedLockTest {
 protected:
  // The ini must be written before Load and Configure read it; both the wait table and the trace
  // settings come from the same file.
  void UseIni(const std::string& text) {
    folder.WriteFile("QXData.ini", text);
    device.waits.Load(WaitTableFile());
    device.trace.Configure(WaitTableFile());
  }
  void UsePaced(bool paced) { UseIni(Ini(paced)); }
};

// What a command left for its caller: its status and what it decoded.
using Command = std::string (*)(Device&, const std::filesystem::path& folder);

// The outcome joins the status to the text of x5.xml, so paced and fixed runs must agree on what
// was written as well as on the status.
std::string ReadRecordOutcome(Device& d, const std::filesystem::path& folder) {
  const int status = ReadRecord(d, 1, 1);
  return std::to_string(status) + " " + FileText(folder / "xml" / "x5.xml");
}

// The value is seeded with 1.5, so a read that leaves it alone shows as "1.500000", which the
// expected prefix "8 1.5" matches.
std::string ReadDateTimeOutcome(Device& d, const std::filesystem::path&) {
  double value = 1.5;
  const int status = ReadDateTime(d, 1, value);
  return std::to_string(status) + " " + std::to_string(value);
}

// The user id is seeded with 7 and the set zeroed; the refused case's "10 0 " shows the id is
// overwritten with 0 even on refusal.
std::string ReadPeriodOutcome(Device& d, const std::filesystem::path&) {
  std::uint16_t userId = 7;
  std::array<std::uint8_t, kPeriodSetSize> set{};
  const int status = ReadPeriod(d, 1, userId, set);
  return std::to_string(status) + " " + std::to_string(userId) + " " + ToHex(set);
}

// Seeding 9 shows whether the delete wrote its returned number.
std::string DeleteRecordOutcome(Device& d, const std::filesystem::path&) {
  std::uint16_t returned = 9;
  const int status = DeleteRecord(d, 1, 3, returned);
  return std::to_string(status) + " " + std::to_string(returned);
}

// The period data starts 0, 12, which gives user id 12, followed by bytes 1 to 18, so the set
// starts 01 02.
TEST_F(PacedExchangeTest, PacedAndFixedDecodeTheSameReplyAlike) {
  Bytes periodData{0, 12};
  for (int i = 0; i < 18; ++i) periodData.push_back(static_cast<std::uint8_t>(i + 1));
  struct Case {
    const char* name;
    Command command;
    Bytes reply;
    std::string expected;  // the start of the outcome
  } cases[] = {
      {"record block", ReadRecordOutcome, RecordBlock(), "0 "},
      {"no record, header alone", ReadRecordOutcome, ReplyHeader(0xC3, 11), "11 "},
      {"no record, padded to full length", ReadRecordOutcome, RecordBlock(11), "11 "},
      {"record block cut short", ReadRecordOutcome, Truncated(RecordBlock(), 200), "0 "},
      {"clock", ReadDateTimeOutcome, ClockReply(), "0 "},
      {"clock answered by another command", ReadDateTimeOutcome, ClockReply(0xC8), "8 1.5"},
      {"clock cut short before the status", ReadDateTimeOutcome, Hex("F6 01 C7 00"), "8 1.5"},
      {"period", ReadPeriodOutcome, ReplyWithData(0xE5, 0, 31, periodData), "0 12 01 02"},
      {"period refused, header alone", ReadPeriodOutcome, ReplyHeader(0xE5, 10), "10 0 "},
      {"record delete", DeleteRecordOutcome, ReplyHeader(0xC4, 0, 0x01, 0x02), "0 258"},
  };
  // Every case runs once fixed and once paced on a fresh line and device, so no script or fallback
  // state carries over, and the two outcomes must match exactly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string outcomes[2];
    for (bool paced : {false, true}) {
      ScriptedLock line;
      Device d(line);
      folder.WriteFile("QXData.ini", Ini(paced));
      d.waits.Load(WaitTableFile());
      // An unfinished reply comes again when the command is sent again.
      line.Answer(c.reply);
      // The first answer, silence until the next send, then the same answer again: a command that
      // sends again after an unfinished reply still gets a whole one.
      line.SilenceUntilSend();
      line.Answer(c.reply);
      // Removing x5.xml before each run keeps a file written by the earlier run out of this run's
      // outcome.
      std::filesystem::remove(folder / "xml" / "x5.xml");
      outcomes[paced] = c.command(d, folder.Path());
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    // rfind with position 0 only matches at the start, so this checks that the outcome begins with
    // the expected prefix.
    EXPECT_EQ(outcomes[1].rfind(c.expected, 0), 0u) << outcomes[1];
  }
}

TEST_F(PacedExchangeTest, ReplyInTwoHalvesWithAPauseIsReadWhole) {
  const Bytes block = RecordBlock();
  // The fixed run gives the reference outcome that the paced run must reproduce.
  UsePaced(false);
  lock.Answer(block);
  const std::string whole = ReadRecordOutcome(device, folder.Path());

  UsePaced(true);
  const milliseconds before = lock.Elapsed();
  const int sendsBefore = lock.Sends();
  lock.Answer(Bytes(block.begin(), block.begin() + 150));  // then quiet past the idle gap
  lock.Answer(Bytes(block.begin() + 150, block.end()));
  EXPECT_EQ(ReadRecordOutcome(device, folder.Path()), whole);
  // Quiet past the idle gap must not make the paced read give up and send again; it goes on
  // reading until the reply is whole.
  EXPECT_EQ(lock.Sends() - sendsBefore, 1) << "read whole, not sent again";
  EXPECT_FALSE(device.fullWaits);
  // 105 ms is the record read's whole wait, so finishing sooner shows the paced read stopped as
  // soon as the block was complete.
  EXPECT_LT(lock.Elapsed() - before, kReadRecordWait) << "done before the wait was up";
}

// A fixed link sends once for the clock read and twice for the record read, which retries; a paced
// link sends once more in each case, the fallback resend with a whole wait, and only the paced
// link ends with fullWaits set.
TEST_F(PacedExchangeTest, SilentLockEndsAsOnAFixedLinkWithinTwoWaitsAndTheRetry) {
  struct Case {
    const char* name;
    Command command;
    milliseconds wait;
    int fixedSends;  // the retry of the record read counts here
  } cases[] = {
      {"clock read", ReadDateTimeOutcome, kReadDateTimeWait, 1},
      {"record read", ReadRecordOutcome, kReadRecordWait, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string outcomes[2];
    milliseconds elapsed[2];
    for (bool paced : {false, true}) {
      ScriptedLock line;
      Device d(line);
      folder.WriteFile("QXData.ini", Ini(paced));
      d.waits.Load(WaitTableFile());
      outcomes[paced] = c.command(d, folder.Path());
      elapsed[paced] = line.Elapsed();
      EXPECT_EQ(line.Sends(), c.fixedSends + (paced ? 1 : 0));
      EXPECT_EQ(d.fullWaits, paced);
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    // One wait more than a fixed link, which may run on by the idle gap of
    // the read under way when it is up.
    EXPECT_LE(elapsed[1], elapsed[0] + c.wait + ScriptedLock::kIdleGap);
    // Status 8 is what both links report when the lock never answers.
    EXPECT_EQ(outcomes[1].substr(0, 2), "8 ");
  }
}

// A fixed open sends three times; a paced open repeats the first wake-up once more, now with the
// whole wait, so four sends, and still nothing connects.
TEST_F(PacedExchangeTest, SilentLockAtOpenIsNotConnectedOnEitherLink) {
  for (bool paced : {false, true}) {
    SCOPED_TRACE(paced ? "paced" : "fixed");
    ScriptedLock line;
    Device d(line);
    folder.WriteFile("QXData.ini", Ini(paced));
    EXPECT_EQ(OpenConnection(d, 1, 19200, 1), 0);
    EXPECT_EQ(line.Sends(), paced ? 4 : 3) << "the first wake-up once more, with the whole wait";
  }
}

// The second read finds the lock silent within the paced wait, logs the fallback and sends again,
// which the scripted answer completes: three sends in all.
TEST_F(PacedExchangeTest, LockThatStopsAnsweringMakesTheLinkFallBackUntilItCloses) {
  const auto log = folder / "protocol.log";
  UseIni(Ini(true, "[trace]\nfile=" + log.string() + "\n"));
  double value = 0;
  lock.Answer(ClockReply());
  ASSERT_EQ(ReadDateTime(device, 1, value), 0);
  lock.SilenceUntilSend();
  lock.Answer(ClockReply());
  EXPECT_EQ(ReadDateTime(device, 1, value), 0) << "completed by the command sent again";
  EXPECT_EQ(lock.Sends(), 3);
  EXPECT_TRUE(device.fullWaits);
  EXPECT_NE(FileText(log).find("fallback ReadDateTime: no complete reply within 108 ms"), std::string::npos)
      << FileText(log);

  // Entries logged after the mark belong to the third read; the +1 skips its send, leaving a whole
  // 108 ms sleep and an 18-byte read once the link has fallen back.
  const std::size_t mark = lock.Log().size();
  lock.Answer(ClockReply());
  ASSERT_EQ(ReadDateTime(device, 1, value), 0);
  EXPECT_EQ(std::vector<std::string>(lock.Log().begin() + static_cast<std::ptrdiff_t>(mark) + 1, lock.Log().end()),
            (std::vector<std::string>{"sleep 108", "read 18"}))
      << "whole waits from then on";

  // Closing the connection clears fullWaits, so a fallback lasts only as long as the link it
  // happened on.
  CloseConnection(device);
  EXPECT_FALSE(device.fullWaits) << "the next link starts paced";
}

// A fixed link sends, then sleeps the whole 108 ms before reading 18 bytes; a paced link sleeps
// only the 5 ms gap before sending, then reads with no sleep of its own.
TEST_F(PacedExchangeTest, FixedLinkSleepsTheWholeWaitAndPacedOnlyTheGap) {
  struct Case {
    bool paced;
    std::vector<std::string> calls;  // of the second of two clock reads
  } cases[] = {
      {false, {"send F6 01 87 00 00 00 86 F6 /500", "sleep 108", "read 18"}},
      {true, {"sleep 5", "send F6 01 87 00 00 00 86 F6 /500", "read 18"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paced ? "paced" : "fixed");
    ScriptedLock line;
    Device d(line);
    folder.WriteFile("QXData.ini", Ini(c.paced));
    d.waits.Load(WaitTableFile());
    double value = 0;
    line.Answer(ClockReply());
    line.Answer(ClockReply());
    ASSERT_EQ(ReadDateTime(d, 1, value), 0);
    // Only the second of the two reads is compared, so the mark is taken after the first has
    // finished.
    const std::size_t mark = line.Log().size();
    ASSERT_EQ(ReadDateTime(d, 1, value), 0);
    EXPECT_EQ(std::vector<std::string>(line.Log().begin() + static_cast<std::ptrdiff_t>(mark), line.Log().end()),
              c.calls);
  }
}

// An empty file gives paced with a 5 ms gap; section and key names match regardless of case, and
// values that are not numbers fall back to the defaults.
TEST(TimingSettingsTest, PacedAndGapWithTheirDefaults) {
  ProgramFolder folder;
  struct Case {
    const char* ini;
    bool paced;
    long gapMs;
  } cases[] = {
      {"", true, 5},
      {"[timing]\npaced=0\ngap=20\n", false, 20},
      {"[TIMING]\nPACED=1\nGAP=0\n", true, 0},
      {"[timing]\npaced=no\ngap=soon\n", true, 5},  // not numbers: the defaults
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    folder.WriteFile("QXData.ini", c.ini);
    WaitTable table;
    // A table that has not been loaded reads as fixed, with every wait 0.
    EXPECT_FALSE(table.Paced()) << "fixed, and all 0, before the first load";
    table.Load(WaitTableFile());
    EXPECT_EQ(table.Paced(), c.paced);
    EXPECT_EQ(table.Gap().count(), c.gapMs);
  }
}

// One run of a program chooses for itself (orvo-cli --paced, --fixed),
// whatever the file says; without the choice the file holds.
TEST(TimingSettingsTest, TheEnvironmentChoosesForOneProcess) {
  // ORVO_PACED, when set, overrides the file's paced setting for this process; when unset, the
  // file's value stands.
  ProgramFolder folder;
  struct Case {
    const char* ini;
    const char* chosen;  // ORVO_PACED, or none
    bool paced;
  } cases[] = {
      {"[timing]\npaced=1\n", "0", false},
      {"[timing]\npaced=0\n", "1", true},
      {"[timing]\npaced=0\n", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + (c.chosen ? c.chosen : "none"));
    folder.WriteFile("QXData.ini", c.ini);
    if (c.chosen)
      setenv("ORVO_PACED", c.chosen, 1);
    else
      unsetenv("ORVO_PACED");
    WaitTable table;
    table.Load(WaitTableFile());
    EXPECT_EQ(table.Paced(), c.paced);
  }
  // Unsetting at the end keeps the variable from steering later tests in the same process.
  unsetenv("ORVO_PACED");
}

}  // namespace
}  // namespace orvo::test
