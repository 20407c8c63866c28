// Fuzz target: whatever the lock answers, every command of the device
// library's core decodes it safely and keeps its promises.
//
// Input: byte 0 chooses the command, bytes 1 to 4 its arguments (machine id,
// then three bytes that each command takes as its record number, user id,
// user type and so on). The rest is what the line delivers, one piece per
// read: a 16-bit length, high byte first, followed by that many bytes
// (fewer when the input ends first). A read past the input gets nothing.
//
// The checks hold for any reply: the status is byte 5 of a reply that
// echoes the command and carries the fields a success needs, else 8; the
// exchange file is written only on a success, and then holds exactly what
// the reply's slots say, in a form the program's reader takes; a caller's
// buffer is written only on a success, and never past its size (the buffers
// are heap blocks of exactly their size, so AddressSanitizer sees any byte
// beyond); and no exception leaves a command.

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/DateTimeValue.h"
#include "common/ExchangeFile.h"
#include "common/RecTime.h"
#include "devlink/ClockCommands.h"
#include "devlink/Connection.h"
#include "devlink/Device.h"
#include "devlink/PeriodCommands.h"
#include "devlink/RecordCommands.h"
#include "devlink/Transport.h"
#include "devlink/UserCommands.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace orvo;
using namespace orvo::devlink;
using Bytes = std::vector<std::uint8_t>;

// Stands for the serial port library and a lock that answers each read with
// the next piece of the input. Records what was sent and what each read
// placed in the library's buffer.
class FuzzedLine final : public Transport {
 public:
  FuzzedLine(const std::uint8_t* data, std::size_t size, std::int32_t openResult)
      : data_(data), size_(size), openResult_(openResult) {}

  std::int32_t Open(std::uint8_t, std::int32_t) override { return openResult_; }

  std::int32_t Send(std::span<const std::uint8_t> bytes, std::int32_t) override {
    sent.emplace_back(bytes.begin(), bytes.end());
    return static_cast<std::int32_t>(bytes.size());
  }

  std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t& count) override {
    FUZZ_REQUIRE(std::ranges::all_of(buffer, [](std::uint8_t b) { return b == 0; }),
                 "the reply buffer is cleared before every read");
    std::size_t length = 0;
    if (size_ - at_ >= 2) {
      length = std::size_t{data_[at_]} << 8 | data_[at_ + 1];
      at_ += 2;
    } else {
      at_ = size_;
    }
    length = std::min(length, size_ - at_);
    const std::size_t n = std::min(length, buffer.size());
    std::copy_n(data_ + at_, n, buffer.begin());
    at_ += length;  // bytes beyond the buffer are lost with the read
    reads.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    count = static_cast<std::int32_t>(n);
    return count;
  }

  std::int32_t Close() override { return 1; }
  void Sleep(std::chrono::milliseconds) override {}

  std::vector<Bytes> sent;
  std::vector<Bytes> reads;  // what each read placed in the buffer

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::int32_t openResult_;
};

enum class Command : std::uint8_t {
  OpenConnection,
  EndCommand,
  ReadRecord,
  DeleteRecord,
  ReadUserInfo,
  DeleteReg,
  ClearReg,
  ReadRegPassword,
  ReadRegFinger,
  RegFinger,
  SetDateTime,
  ReadDateTime,
  SetPeriod,
  ReadPeriod,
};
constexpr std::uint8_t kCommands = 14;

std::uint8_t Xor(std::span<const std::uint8_t> bytes) {
  std::uint8_t x = 0;
  for (std::uint8_t b : bytes) x ^= b;
  return x;
}

// A sent frame: markers, machine id, code, check byte, and the data block
// with its length, markers and check byte when there is one.
void CheckSent(const Bytes& frame, std::uint8_t machineId, std::uint8_t code,
               std::uint8_t marker = 0xF6) {
  const std::string shown = fuzz::Hex(frame);
  FUZZ_REQUIRE(frame.size() >= 8, "frame of 8 bytes at least: " + shown);
  FUZZ_REQUIRE(frame[0] == marker && frame[7] == marker, "frame markers: " + shown);
  FUZZ_REQUIRE(frame[1] == machineId && frame[2] == code, "machine id and code: " + shown);
  FUZZ_REQUIRE(frame[6] == Xor(std::span(frame).subspan(1, 5)), "frame check byte: " + shown);
  if (frame.size() == 8) return;
  const std::size_t data = frame.size() - 11;
  FUZZ_REQUIRE(frame.size() >= 11 && (std::size_t{frame[3]} << 8 | frame[4]) == data && frame[5] == 0,
               "data length in bytes 3 and 4: " + shown);
  FUZZ_REQUIRE(frame[8] == 0xF6 && frame.back() == 0xF6, "data block markers: " + shown);
  FUZZ_REQUIRE(frame[frame.size() - 2] == Xor(std::span(frame).subspan(9, data)),
               "data check byte: " + shown);
}

// The status a reply must give: byte 5 when byte 2 echoes the command, and
// 8 for no reply, another command's reply, or a success whose fields up to
// byte `needed` (exclusive) did not all arrive.
std::uint8_t ExpectedStatus(const Bytes& reply, std::uint8_t code, std::size_t needed = 6) {
  if (reply.size() < 6 || reply[2] != static_cast<std::uint8_t>(code + 0x40)) return 8;
  if (reply[5] == 0 && reply.size() < needed) return 8;
  return reply[5];
}

bool Echoed(const Bytes& reply, std::uint8_t code) {
  return reply.size() >= 6 && reply[2] == static_cast<std::uint8_t>(code + 0x40);
}

// The lock's six time bytes as the calendar date and time they stand for:
// month and day 0 taken as 1, anything that is no valid date and time as
// 2000-01-01 00:00:00.
CivilDateTime LockTimeOf(const std::uint8_t* b) {
  const CivilDateTime t{2000 + b[0], b[1] == 0 ? 1 : b[1], b[2] == 0 ? 1 : b[2], b[3], b[4], b[5], 0};
  return IsValidDateTime(t) ? t : CivilDateTime{2000, 1, 1, 0, 0, 0, 0};
}

std::string Text(std::uint32_t n) { return std::to_string(n); }

// The exchange file after a download: the installed declaration and
// document element, then exactly `values.size()` empty children named
// after `names` in turn, each with the one attribute "value"; and the
// program's reader takes it.
void CheckExchangeFile(const char* file, const std::vector<std::string>& names,
                       const std::vector<std::string>& expected, bool timeAt2) {
  const std::filesystem::path path = ExchangeFilePath(file);
  const std::string installed = fuzz::InstalledFile(std::string("xml/") + file);
  const std::string written = fuzz::ReadWholeFile(path);
  const std::string declaration = installed.substr(0, installed.find("?>") + 2);
  FUZZ_REQUIRE(written.rfind(declaration, 0) == 0, std::string(file) + " keeps its declaration");

  pugi::xml_document doc;
  FUZZ_REQUIRE(doc.load_string(written.c_str()), std::string(file) + " is well-formed");
  pugi::xml_document installedDoc;
  installedDoc.load_string(installed.c_str());
  const pugi::xml_node root = doc.document_element();
  FUZZ_REQUIRE(std::string(root.name()) == installedDoc.document_element().name(),
               std::string(file) + " keeps its document element");
  std::size_t k = 0;
  for (pugi::xml_node child : root.children()) {
    const std::string where = std::string(file) + " child " + std::to_string(k);
    FUZZ_REQUIRE(k < expected.size(), std::string(file) + " has too many children");
    FUZZ_REQUIRE(child.type() == pugi::node_element, where + " is an element");
    FUZZ_REQUIRE(names[k % names.size()] == child.name(), where + " name " + child.name());
    FUZZ_REQUIRE(child.first_attribute() && child.first_attribute() == child.last_attribute() &&
                     std::string(child.first_attribute().name()) == "value" && !child.first_child(),
                 where + " is empty with the one attribute value");
    const std::string value = child.attribute("value").value();
    FUZZ_REQUIRE(value == expected[k], where + " value \"" + value + "\" where \"" + expected[k] + "\"");
    if (timeAt2 && k % names.size() == 2 && !value.empty())
      FUZZ_REQUIRE(ParseRecTime(value).has_value(), where + ": the store reads the time " + value);
    ++k;
  }
  FUZZ_REQUIRE(k == expected.size(), std::string(file) + " holds " + std::to_string(k) + " children");

  std::vector<std::string> readNames(names.size()), readValues(expected.size());
  ReadExchangeFile(file, readNames, readValues);
  FUZZ_REQUIRE(readNames == names, std::string(file) + ": the reader sees the names");
  FUZZ_REQUIRE(readValues == expected, std::string(file) + ": the reader sees the values");
}

// Records of a block: the slots from byte 9 on, 12 bytes each, up to the
// first empty slot or the first slot that did not arrive whole.
std::vector<std::string> ExpectedRecords(const Bytes& reply) {
  std::vector<std::string> values(100);
  for (std::size_t k = 0; k < 25; ++k) {
    const std::size_t at = 9 + 12 * k;
    if (reply.size() < at + 12) break;
    const std::uint8_t* s = reply.data() + at;
    if (std::all_of(s, s + 12, [](std::uint8_t b) { return b == 0; })) break;
    values[4 * k] = Text(std::uint32_t{s[0]} << 16 | std::uint32_t{s[1]} << 8 | s[2]);
    values[4 * k + 1] = Text(std::uint32_t{s[3]} << 8 | s[4]);
    values[4 * k + 2] = FormatRecTime(LockTimeOf(s + 6));
    values[4 * k + 3] = Text(s[5]);
  }
  return values;
}

// Users of a block: the entries from byte 9 on, 4 bytes each, empty ones
// skipped and the others packed to the front.
std::vector<std::string> ExpectedUsers(const Bytes& reply) {
  std::vector<std::string> values(150);
  std::size_t c = 0;
  for (std::size_t k = 0; k < 50; ++k) {
    const std::size_t at = 9 + 4 * k;
    if (reply.size() < at + 4) break;
    const std::uint8_t* e = reply.data() + at;
    if (std::all_of(e, e + 4, [](std::uint8_t b) { return b == 0; })) continue;
    values[3 * c] = Text(std::uint32_t{e[0]} << 8 | e[1]);
    values[3 * c + 1] = Text(e[2]);
    values[3 * c + 2] = Text(e[3]);
    ++c;
  }
  return values;
}

// A caller's buffer of exactly `size` bytes on the heap, filled with a
// pattern that shows any byte written.
struct CallerBuffer {
  static constexpr std::uint8_t kPattern = 0xA5;
  explicit CallerBuffer(std::size_t n) : size(n), bytes(new std::uint8_t[n]) {
    std::memset(bytes.get(), kPattern, n);
  }
  bool Untouched() const {
    return std::all_of(bytes.get(), bytes.get() + size, [](std::uint8_t b) { return b == kPattern; });
  }
  std::size_t size;
  std::unique_ptr<std::uint8_t[]> bytes;
};

const Bytes& Last(const FuzzedLine& line) {
  static const Bytes kNothing;
  return line.reads.empty() ? kNothing : line.reads.back();
}

// The three commands that read once more when nothing came back.
void CheckRetry(const FuzzedLine& line) {
  const std::size_t expected = line.reads.front().empty() ? 2 : 1;
  FUZZ_REQUIRE(line.sent.size() == expected && line.reads.size() == expected,
               "one more send and read only after a silent first read");
}

void RunCommand(const std::uint8_t* data, std::size_t size) {
  const auto command = static_cast<Command>(data[0] % kCommands);
  const std::uint8_t machineId = data[1];
  const std::uint8_t a = data[2], b = data[3], c = data[4];
  const std::uint16_t id16 = static_cast<std::uint16_t>(a << 8 | b);
  const std::int32_t openResult = a << 16 | b << 8 | c;
  FuzzedLine line(data + 5, size - 5, openResult);
  Device device(line);

  bool x5Written = false, x12Written = false;
  std::uint8_t status = 0;
  switch (command) {
    case Command::OpenConnection: {
      const std::uint8_t opened = OpenConnection(device, 1, 19200, machineId);
      const bool portOpen = (openResult & 0xFF) != 0;
      bool answered = false;
      std::size_t wakeUps = 0;
      for (const Bytes& reply : line.reads) {
        ++wakeUps;
        answered = std::any_of(reply.begin(), reply.end(), [](std::uint8_t x) { return x != 0; });
        if (answered) break;
      }
      FUZZ_REQUIRE(wakeUps == line.reads.size(), "no wake-up after the lock answered");
      FUZZ_REQUIRE(opened == (answered ? 1 : 0), "open is 1 exactly when a wake-up was answered");
      FUZZ_REQUIRE(answered || line.reads.size() == (portOpen ? 3u : 2u),
                   "three wake-ups, two when the port did not open");
      for (const Bytes& frame : line.sent) {
        CheckSent(frame, machineId, 0x80);
        FUZZ_REQUIRE(frame[3] == 0 && frame[4] == 0 && frame[5] == 0, "wake-up parameters 0, 0, 0");
      }
      break;
    }
    case Command::EndCommand: {
      const std::int32_t result = EndCommand(device, machineId);
      FUZZ_REQUIRE(line.sent.size() == 1 && line.reads.size() == 1, "one end frame, one read");
      CheckSent(line.sent[0], machineId, 0x80);
      FUZZ_REQUIRE(line.sent[0][5] == 1, "end frame parameter 1");
      FUZZ_REQUIRE(result == static_cast<std::int32_t>(line.reads[0].size()),
                   "the read's own result comes back");
      break;
    }
    case Command::ReadRecord: {
      const std::int32_t first = a << 16 | b << 8 | c;
      status = ReadRecord(device, machineId, first);
      CheckRetry(line);
      for (const Bytes& frame : line.sent) CheckSent(frame, machineId, 0x83);
      FUZZ_REQUIRE(status == ExpectedStatus(Last(line), 0x83), "record read status");
      if (status == 0) {
        CheckExchangeFile("x5.xml", {"recordno", "userid", "rectime", "backupno"},
                          ExpectedRecords(Last(line)), true);
        x5Written = true;
      }
      break;
    }
    case Command::DeleteRecord: {
      std::uint16_t returned = 0xBEEF;
      status = DeleteRecord(device, machineId, a << 16 | b << 8 | c, returned);
      CheckRetry(line);
      for (const Bytes& frame : line.sent) CheckSent(frame, machineId, 0x84);
      const Bytes& reply = Last(line);
      FUZZ_REQUIRE(status == ExpectedStatus(reply, 0x84), "record delete status");
      const std::uint16_t expected = static_cast<std::uint16_t>(
          (reply.size() > 3 ? reply[3] << 8 : 0) | (reply.size() > 4 ? reply[4] : 0));
      FUZZ_REQUIRE(returned == expected, "the returned number is reply bytes 3 and 4, 0 where missing");
      break;
    }
    case Command::ReadUserInfo: {
      status = ReadUserInfo(device, machineId, id16);
      CheckRetry(line);
      for (const Bytes& frame : line.sent) CheckSent(frame, machineId, 0x88);
      FUZZ_REQUIRE(status == ExpectedStatus(Last(line), 0x88), "user read status");
      if (status == 0) {
        CheckExchangeFile("x12.xml", {"userid", "limited", "backupno"}, ExpectedUsers(Last(line)), false);
        x12Written = true;
      }
      break;
    }
    case Command::DeleteReg:
      status = DeleteReg(device, machineId, id16, c);
      FUZZ_REQUIRE(line.sent.size() == 1, "no second try");
      CheckSent(line.sent[0], machineId, 0x82);
      FUZZ_REQUIRE(status == ExpectedStatus(Last(line), 0x82), "registration delete status");
      break;
    case Command::ClearReg:
      status = ClearReg(device, machineId);
      FUZZ_REQUIRE(line.sent.size() == 1, "no second try");
      CheckSent(line.sent[0], machineId, 0x8C);
      FUZZ_REQUIRE(status == ExpectedStatus(Last(line), 0x8C), "registration clear status");
      break;
    case Command::ReadRegPassword: {
      CallerBuffer digits(kPasswordDigitsSize);
      std::uint8_t extra = CallerBuffer::kPattern;
      status = ReadRegPassword(device, machineId, id16,
                               std::span<std::uint8_t, kPasswordDigitsSize>(digits.bytes.get(), digits.size),
                               extra);
      FUZZ_REQUIRE(line.sent.size() == 1, "no second try");
      CheckSent(line.sent[0], machineId, 0x81);
      const Bytes& reply = Last(line);
      FUZZ_REQUIRE(status == ExpectedStatus(reply, 0x81, 19), "password read status");
      if (status != 0) {
        FUZZ_REQUIRE(digits.Untouched() && extra == CallerBuffer::kPattern,
                     "nothing written to the caller unless the status is 0");
        break;
      }
      const std::string text = Text(std::uint32_t{reply[14]} << 24 | std::uint32_t{reply[15]} << 16 |
                                    std::uint32_t{reply[16]} << 8 | reply[17]);
      FUZZ_REQUIRE(std::memcmp(digits.bytes.get(), text.data(), text.size()) == 0, "the password digits");
      FUZZ_REQUIRE(std::all_of(digits.bytes.get() + text.size(), digits.bytes.get() + digits.size,
                               [](std::uint8_t x) { return x == CallerBuffer::kPattern; }),
                   "the bytes after the digits keep their content");
      FUZZ_REQUIRE(extra == reply[18], "the extra byte is reply byte 18");
      break;
    }
    case Command::ReadRegFinger: {
      CallerBuffer finger(kFingerDataSize);
      status = ReadRegFinger(device, machineId, id16,
                             std::span<std::uint8_t, kFingerDataSize>(finger.bytes.get(), finger.size));
      FUZZ_REQUIRE(line.sent.size() == 1, "no second try");
      CheckSent(line.sent[0], machineId, 0x81);
      const Bytes& reply = Last(line);
      FUZZ_REQUIRE(status == ExpectedStatus(reply, 0x81, 12 + kFingerDataSize), "fingerprint read status");
      if (status != 0) {
        FUZZ_REQUIRE(finger.Untouched(), "nothing written to the caller unless the status is 0");
      } else {
        FUZZ_REQUIRE(std::memcmp(finger.bytes.get(), reply.data() + 12, kFingerDataSize) == 0,
                     "the fingerprint data is reply bytes 12 to 349");
      }
      break;
    }
    case Command::RegFinger: {
      status = RegFinger(device, machineId, id16, c);
      FUZZ_REQUIRE(line.sent.size() == 3 && line.reads.size() == 3, "three frames whatever the replies");
      CheckSent(line.sent[0], machineId, 0x89, 0xF5);
      CheckSent(line.sent[1], machineId, 0x8A, 0xF5);
      CheckSent(line.sent[2], machineId, 0x8B, 0xF5);
      FUZZ_REQUIRE(status == ExpectedStatus(line.reads[2], 0x8B), "enrolment status from the third reply");
      break;
    }
    case Command::SetDateTime: {
      // Any date-time value, whole days and a fraction, also far outside
      // the calendar.
      const double value = (static_cast<double>(openResult) - 4194304.0) / 3.0;
      status = SetDateTime(device, machineId, value);
      FUZZ_REQUIRE(line.sent.size() == 1 && line.sent[0].size() == 18, "one send of 18 bytes");
      CheckSent(line.sent[0], machineId, 0x93);
      FUZZ_REQUIRE(status == ExpectedStatus(Last(line), 0x93), "clock set status");
      break;
    }
    case Command::ReadDateTime: {
      constexpr double kUntouched = -12345.25;
      double value = kUntouched;
      status = ReadDateTime(device, machineId, value);
      FUZZ_REQUIRE(line.sent.size() == 1, "no second try");
      CheckSent(line.sent[0], machineId, 0x87);
      const Bytes& reply = Last(line);
      FUZZ_REQUIRE(status == ExpectedStatus(reply, 0x87, 16), "clock read status");
      if (status != 0) {
        FUZZ_REQUIRE(value == kUntouched, "the value is left alone unless the status is 0");
      } else {
        FUZZ_REQUIRE(value == ToDateTimeValue(LockTimeOf(reply.data() + 10)), "the lock's clock");
      }
      break;
    }
    case Command::SetPeriod: {
      std::array<std::uint8_t, kPeriodSetSize> set{};
      for (std::size_t i = 0; i < set.size(); ++i) set[i] = static_cast<std::uint8_t>(a + i * c);
      status = SetPeriod(device, machineId, id16, set);
      FUZZ_REQUIRE(line.sent.size() == 1 && line.sent[0].size() == 31, "one send of 31 bytes");
      CheckSent(line.sent[0], machineId, 0x95);
      FUZZ_REQUIRE(status == ExpectedStatus(Last(line), 0x95), "period set status");
      break;
    }
    case Command::ReadPeriod: {
      CallerBuffer set(kPeriodSetSize);
      std::uint16_t userId = id16;
      status = ReadPeriod(device, machineId, userId,
                          std::span<std::uint8_t, kPeriodSetSize>(set.bytes.get(), set.size));
      FUZZ_REQUIRE(line.sent.size() == 1, "no second try");
      CheckSent(line.sent[0], machineId, 0xA5);
      const Bytes& reply = Last(line);
      FUZZ_REQUIRE(status == ExpectedStatus(reply, 0xA5, 29), "period read status");
      if (status == 0) {
        FUZZ_REQUIRE(userId == (reply[9] << 8 | reply[10]), "the reply's user id");
        FUZZ_REQUIRE(std::memcmp(set.bytes.get(), reply.data() + 11, kPeriodSetSize) == 0,
                     "the period set is reply bytes 11 to 28");
      } else {
        FUZZ_REQUIRE(set.Untouched(), "the period set is written only on status 0");
        const bool refused = Echoed(reply, 0xA5) && reply[5] != 0;
        FUZZ_REQUIRE(userId == (refused ? 0 : id16),
                     "the user id is 0 after a refusal and left alone without a matching reply");
      }
      break;
    }
  }

  // The exchange files change only through a successful download.
  if (!x5Written)
    FUZZ_REQUIRE(fuzz::ReadWholeFile(ExchangeFilePath("x5.xml")) == fuzz::InstalledFile("xml/x5.xml"),
                 "x5.xml untouched by status " + std::to_string(status));
  if (!x12Written)
    FUZZ_REQUIRE(fuzz::ReadWholeFile(ExchangeFilePath("x12.xml")) == fuzz::InstalledFile("xml/x12.xml"),
                 "x12.xml untouched by status " + std::to_string(status));
  if (x5Written) fuzz::WriteWholeFile(ExchangeFilePath("x5.xml"), fuzz::InstalledFile("xml/x5.xml"));
  if (x12Written) fuzz::WriteWholeFile(ExchangeFilePath("x12.xml"), fuzz::InstalledFile("xml/x12.xml"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvo::fuzz::ProgramFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  try {
    RunCommand(data, size);
  } catch (const std::exception& e) {
    FUZZ_REQUIRE(false, std::string("no exception leaves a command: ") + e.what());
  }
  return 0;
}
