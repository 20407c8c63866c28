#pragma once
// A test double that stands for the serial port library and the lock behind
// it: it records every call QXData's core makes on its transport (bytes
// sent, sleeps, reads) and answers each read with the next scripted reply.
// Its clock is its own: a sleep moves it on by the sleep, and a read that
// gets less than it wanted by the serial library's idle gap, as a real read
// waits that long for bytes that do not come.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "devlink/Device.h"
#include "devlink/Transport.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::test {

using Bytes = std::vector<std::uint8_t>;

// "F6 01 80" -> {0xF6, 0x01, 0x80}; blanks are ignored.
Bytes Hex(std::string_view text);
// {0xF6, 0x01} -> "F6 01".
std::string ToHex(std::span<const std::uint8_t> bytes);

// The 8-byte reply header: F6, machine id 1, code, the two command bytes,
// status, check, F6.
Bytes ReplyHeader(std::uint8_t replyCode, std::uint8_t status, std::uint8_t b3 = 0,
                  std::uint8_t b4 = 0);
// A full reply of `size` bytes: the header, the data block start, `data` at
// byte 9 on, its check byte and the end marker.
Bytes ReplyWithData(std::uint8_t replyCode, std::uint8_t status, std::size_t size, const Bytes& data);
// The first n bytes: a reply that broke off.
inline Bytes Truncated(Bytes reply, std::size_t n) {
  reply.resize(n);
  return reply;
}

class ScriptedLock final : public devlink::Transport {
 public:
  // The next read gets these bytes (only as many as the read wants).
  void Answer(Bytes reply) { replies_.push_back({std::move(reply)}); }
  // The next n reads get nothing. Reads past the script get nothing too.
  void Silence(int n = 1) {
    for (int i = 0; i < n; ++i) replies_.push_back({});
  }
  // The reads that come to this point of the script get nothing until the
  // command is sent again; then the script goes on: a lock that answers
  // only the command sent again.
  void SilenceUntilSend() { replies_.push_back({{}, true}); }
  void OpenResult(std::int32_t result) { openResult_ = result; }
  void ReadResult(std::int32_t result) { readResult_ = result; }

  // One line per call, in order: "open 1 19200", "send F6 01 ... /500",
  // "sleep 100", "read 22", "close".
  const std::vector<std::string>& Log() const { return log_; }
  const std::vector<Bytes>& Sent() const { return sent_; }
  std::vector<std::string> Sleeps() const;  // the "sleep" lines alone
  int Sends() const { return static_cast<int>(sent_.size()); }
  // False once any read was handed a buffer that was not all zero.
  bool EveryReadBufferCleared() const { return everyReadCleared_; }
  // Time on the lock's clock since it was made.
  std::chrono::milliseconds Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - Start());
  }
  static constexpr std::chrono::milliseconds kIdleGap{50};

  std::int32_t Open(std::uint8_t port, std::int32_t baudRate) override;
  std::int32_t Send(std::span<const std::uint8_t> bytes, std::int32_t timeMs) override;
  std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t& count) override;
  std::int32_t Close() override;
  void Sleep(std::chrono::milliseconds duration) override;
  std::chrono::steady_clock::time_point Now() override { return now_; }

 private:
  struct Scripted {
    Bytes reply;
    bool untilSend = false;
    bool seen = false;  // a read came to it
  };
  static std::chrono::steady_clock::time_point Start() { return std::chrono::steady_clock::time_point{}; }

  std::deque<Scripted> replies_;
  std::chrono::steady_clock::time_point now_ = Start();
  std::vector<std::string> log_;
  std::vector<Bytes> sent_;
  std::int32_t openResult_ = 1;
  std::int32_t readResult_ = -2;  // -2: answer with the count, as HComm does
  bool everyReadCleared_ = true;
};

// Each step's own wait in QXData.ini, so a log shows which one a command
// slept: s_wokeUp 101, s_readReg 102, s_deleteReg 103, s_clearReg 104,
// s_readRecord 105, s_deleteRecord 106, s_setDateTime 107,
// s_readDateTime 108, s_readUserInfo 109, s_setPeriod 110, s_readPeriod 111,
// s_regFinger1 112, s_regFinger2 113, s_regFinger3 114; and fixed waits
// (paced=0), so a log shows every sleep as a fixed link sleeps it.
extern const char* const kDistinctWaits;

// A fresh program folder with the installed files and kDistinctWaits, and a
// device on a scripted lock with that wait table loaded (as an open leaves
// it).
class ScriptedLockTest : public ::testing::Test {
 protected:
  ScriptedLockTest();

  ProgramFolder folder;
  ScriptedLock lock;
  devlink::Device device{lock};
};

}  // namespace orvo::test
