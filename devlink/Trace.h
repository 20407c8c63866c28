#pragma once
// The protocol log: every frame sent to the lock and every reply read back,
// one line each, appended to a text file, for finding out what went wrong
// on the serial line. Off unless a file is named: QXData.ini [trace] file
// (a relative name lies in the program folder), read at every open of the
// link like the wait table, or for the rest of the process the file given
// to Override (the command line's --trace).
//
// The first line a process writes to a file is a header naming the program,
// its process id and its command line. Then, for example:
//
//   2024-05-01 12:00:00.123 open  port 1, 19200 baud: opened
//   2024-05-01 12:00:00.124 sent  WakeUp              8 bytes | F6 01 80 00 00 00 81 F6
//   2024-05-01 12:00:00.230 reply WakeUp             22 bytes | F6 01 C0 ... | answered
//   2024-05-01 12:00:00.231 sent  ReadRecord          8 bytes | F6 01 83 00 00 00 82 F6
//   2024-05-01 12:00:00.740 reply ReadRecord        311 bytes | F6 01 C3 ... | status 0 success
//   2024-05-01 12:00:01.250 fallback ReadRecord: no complete reply within 500 ms; sent again with
//                           the whole wait, whole waits until the link closes   (one line)
//   2024-05-01 12:00:01.300 close
//
// Each line goes to the file in one write, so the lines of two programs
// sharing a log do not mix within a line. The log never fails a command: a
// line that cannot be written is lost, and the loss is told when the log is
// switched off through Override.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace orvo::devlink {

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Takes the file named in section [trace], key file, of this settings
  // file, unless Override chose one. A file that cannot be opened leaves
  // the log off.
  void Configure(const std::filesystem::path& settingsFile);

  // From now on, for the rest of the process: this file whatever the
  // settings file says, or no log at all for an empty name. Opens it at
  // once and writes its header; throws std::runtime_error naming the file
  // when it cannot. Leaving a file that lost lines (a full disk) throws as
  // well, naming that file, once the switch is done. No value: the
  // settings file decides again from the next Configure.
  void Override(const std::optional<std::string>& file);

  bool On() const { return fd_ >= 0; }

  void PortOpened(std::uint8_t port, std::int32_t baudRate, int portError);
  void Sent(std::span<const std::uint8_t> frame);
  // The reply to `frame`: the bytes that arrived, and what they mean for
  // the command the frame carries.
  void Received(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> reply);
  // A paced command got no complete reply within its wait of `waitMs`: it
  // goes once more with the whole wait, and so does every command until
  // the link closes.
  void FellBack(std::span<const std::uint8_t> frame, std::uint16_t waitMs);
  void PortClosed();

 private:
  // Switches to `file` (empty: off); throws when it cannot be opened or
  // the file left lost lines.
  void Use(const std::string& file);
  // False when the line was lost.
  bool Write(const std::string& text);

  std::optional<std::string> override_;
  std::string file_;
  int fd_ = -1;
  int lostError_ = 0;  // errno of the first line lost in file_
};

// The name a frame's command is known by: "WakeUp", "EndCommand",
// "ReadRecord", ... or "code 9F" for a code of no command.
std::string CommandName(std::span<const std::uint8_t> frame);

// The bytes as upper-case hexadecimal pairs separated by single spaces.
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace orvo::devlink
