/*
 * Provides the byte helpers and the transport double used by the device-level tests. Replies are
 * queued as Scripted entries and each Read takes the front one. An untilSend entry stays put,
 * giving nothing to every read, until Send sees it was reached and drops it. Every call appends a
 * line to log_, and only Sleep and short reads move the private clock. ScriptedLockTest writes
 * kDistinctWaits before loading the wait table, so each test starts with a device whose waits can
 * be told apart in the log.
 */
#include "tests/devlink/ScriptedLock.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "devlink/Frame.h"

namespace orvo::test {

// Builds the bytes from pairs of hex digits; std::stoi throws on a pair that is not hex.
Bytes Hex(std::string_view text) {
  Bytes out;
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  if (digits.size() % 2) throw std::invalid_argument("odd hex text");
  for (std::size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// buf holds two digits and the terminator; a blank goes before every byte but the first.
std::string ToHex(std::span<const std::uint8_t> bytes) {
  std::string out;
  char buf[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// The check byte covers bytes 1 to 5 (machine id, code, both command bytes and status), not the F6
// markers.
Bytes ReplyHeader(std::uint8_t replyCode, std::uint8_t status, std::uint8_t b3, std::uint8_t b4) {
  Bytes r{0xF6, 0x01, replyCode, b3, b4, status, 0, 0xF6};
  r[6] = devlink::FrameCheck(std::span(r).subspan(1, 5));
  return r;
}

// size must be at least 11 plus data.size(). For example, size 21 with 7 data bytes puts the check
// over bytes 9 to 18 (the data and three zero pads) into byte 19, and the marker into byte 20.
Bytes ReplyWithData(std::uint8_t replyCode, std::uint8_t status, std::size_t size, const Bytes& data) {
  Bytes r = ReplyHeader(replyCode, status);
  r.resize(size, 0);
  r[8] = 0xF6;
  std::copy(data.begin(), data.end(), r.begin() + 9);
  r[size - 2] = devlink::FrameCheck(std::span(r).subspan(9, size - 11));
  r[size - 1] = 0xF6;
  return r;
}

std::vector<std::string> ScriptedLock::Sleeps() const {
  std::vector<std::string> out;
  std::ranges::copy_if(log_, std::back_inserter(out),
                       [](const std::string& line) { return line.rfind("sleep", 0) == 0; });
  return out;
}

std::int32_t ScriptedLock::Open(std::uint8_t port, std::int32_t baudRate) {
  log_.push_back("open " + std::to_string(port) + " " + std::to_string(baudRate));
  return openResult_;
}

// An untilSend entry is dropped only when a read has already reached it, so a send before that
// read leaves the silence in place.
std::int32_t ScriptedLock::Send(std::span<const std::uint8_t> bytes, std::int32_t timeMs) {
  log_.push_back("send " + ToHex(bytes) + " /" + std::to_string(timeMs));
  sent_.emplace_back(bytes.begin(), bytes.end());
  if (!replies_.empty() && replies_.front().untilSend && replies_.front().seen) replies_.pop_front();
  return static_cast<std::int32_t>(bytes.size());
}

std::int32_t ScriptedLock::Read(std::span<std::uint8_t> buffer, std::int32_t& count) {
  log_.push_back("read " + std::to_string(buffer.size()));
  // A buffer that arrives with any nonzero byte clears everyReadCleared_ for the rest of the
  // lock's life.
  if (!std::ranges::all_of(buffer, [](std::uint8_t b) { return b == 0; })) everyReadCleared_ = false;
  Bytes reply;
  // An untilSend entry gives no bytes and stays at the front; marking it seen lets the next Send
  // drop it.
  if (!replies_.empty() && replies_.front().untilSend) replies_.front().seen = true;
  if (!replies_.empty() && !replies_.front().untilSend) {
    reply = std::move(replies_.front().reply);
    replies_.pop_front();
  }
  const std::size_t n = std::min(reply.size(), buffer.size());
  std::copy_n(reply.begin(), n, buffer.begin());
  count = static_cast<std::int32_t>(n);
  // A read that gets fewer bytes than it wanted, an empty one included, costs the idle gap on the
  // lock's clock, as a real read waiting for bytes would.
  if (n < buffer.size()) now_ += kIdleGap;
  return readResult_ == -2 ? count : readResult_;
}

std::int32_t ScriptedLock::Close() {
  log_.push_back("close");
  return 1;
}

void ScriptedLock::Sleep(std::chrono::milliseconds duration) {
  log_.push_back("sleep " + std::to_string(duration.count()));
  now_ += duration;
}

const char* const kDistinctWaits =
    "[info]\n"
    "s_wokeUp=101\ns_readReg=102\ns_deleteReg=103\ns_clearReg=104\ns_readRecord=105\n"
    "s_deleteRecord=106\ns_setDateTime=107\ns_readDateTime=108\ns_readUserInfo=109\n"
    "s_setPeriod=110\ns_readPeriod=111\ns_regFinger1=112\ns_regFinger2=113\n"
    "s_regFinger3=114\n"
    "[timing]\npaced=0\n";

// Load reads the table file, so the file must be written first.
ScriptedLockTest::ScriptedLockTest() {
  folder.WriteFile("QXData.ini", kDistinctWaits);
  device.waits.Load(devlink::WaitTableFile());
}

}  // namespace orvo::test
