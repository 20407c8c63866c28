/*
 * Writes the protocol log. Trace owns one append-mode file descriptor and turns each port open,
 * sent frame, reply, fallback and close into a timestamped line. Use is the single place that
 * switches files. Configure reaches it from the settings file unless Override has pinned a choice;
 * Override lets Use's exceptions through, while Configure swallows them. Write keeps the first
 * errno of a lost line in lostError_, and Use reports it when leaving that file. The free helpers
 * name a frame's command, render bytes as hex and read a reply's status for the log.
 */
#include "devlink/Trace.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "common/IniFile.h"
#include "common/ProgramDir.h"

#ifndef ORVO_VERSION
#define ORVO_VERSION "unknown"
#endif

namespace orvo::devlink {
namespace {

// These are frame positions as the log reads them: the code sits at byte 2, and byte 5 holds both
// the last parameter and a reply's status. A reply's code is the command's code plus 0x40.
constexpr std::size_t kCodeByte = 2;
constexpr std::size_t kLastParameterByte = 5;
constexpr std::size_t kStatusByte = 5;
constexpr std::uint8_t kReplyCodeOffset = 0x40;
constexpr std::uint8_t kWakeUpCode = 0x80;

std::string TimeStamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // The milliseconds come from the same time point as the seconds, so the two parts of the stamp
  // agree.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  // localtime_r fills this local tm rather than the shared static one that localtime uses.
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms));
  return text;
}

// The running program's command line, its arguments separated by spaces.
std::string CommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string line;
  // /proc/self/cmdline separates arguments with NUL bytes. Each argument is joined with one space,
  // so an argument that itself contains spaces cannot be told apart in the header.
  for (std::string arg; std::getline(in, arg, '\0');) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

// The running executable's file name.
std::string ProgramName() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, the header still gets a name.
  return ec ? std::string("an unknown program") : exe.filename().string();
}

const char* StatusName(std::uint8_t status) {
  switch (status) {
    case 0: return "success";
    case 1: return "fail";
    case 4: return "finger store full";
    case 5: return "no user";
    case 6: return "finger occupied";
    case 7: return "user occupied";
    case 8: return "timeout";
    case 9: return "invalid period";
    case 10: return "id not in use";
    case 11: return "no record";
    default: return "failure";
  }
}

// What a reply means for the command, as the library reads it.
std::string Meaning(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> reply) {
  const std::uint8_t code = frame.size() > kCodeByte ? frame[kCodeByte] : 0;
  // The wake-up reply is judged only by whether any byte is non-zero. An all-zero buffer therefore
  // counts as no answer, whatever its length.
  if (code == kWakeUpCode) {
    for (std::uint8_t b : reply)
      if (b != 0) return "answered";
    return "no answer";
  }
  // The first two enrolment replies are not looked at.
  if (code == 0x89 || code == 0x8A) return "not checked";
  if (reply.empty()) return "no reply (status 8)";
  // Byte 5 must have arrived. A reply of 5 bytes or fewer is logged as status 8, the same way the
  // library counts it.
  if (reply.size() <= kStatusByte) return "cut short before the status (status 8)";
  // For example, ReadRecord (0x83) expects 0xC3 here. The cast keeps the sum within one byte,
  // matching the byte it is compared with.
  if (reply[kCodeByte] != static_cast<std::uint8_t>(code + kReplyCodeOffset))
    return "not a reply to this command (status 8)";
  const std::uint8_t status = reply[kStatusByte];
  return "status " + std::to_string(status) + " " + StatusName(status);
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string BytesField(std::span<const std::uint8_t> bytes) {
  char count[16];
  std::snprintf(count, sizeof count, "%4zu bytes", bytes.size());
  return std::string(count) + " | " + (bytes.empty() ? std::string("-") : HexBytes(bytes));
}

}  // namespace

std::string CommandName(std::span<const std::uint8_t> frame) {
  // Byte 5 tells apart two commands that share a code, so a frame too short to hold it gets no
  // command name.
  if (frame.size() <= kLastParameterByte) return "frame cut short";
  const std::uint8_t last = frame[kLastParameterByte];
  switch (frame[kCodeByte]) {
    // Code 0x80 means WakeUp unless byte 5 is 1, which means EndCommand. Likewise, 0x81 means
    // ReadRegPassword unless byte 5 is 1, which means ReadRegFinger.
    case 0x80: return last == 1 ? "EndCommand" : "WakeUp";
    case 0x81: return last == 1 ? "ReadRegFinger" : "ReadRegPassword";
    case 0x82: return "DeleteReg";
    case 0x83: return "ReadRecord";
    case 0x84: return "DeleteRecord";
    case 0x87: return "ReadDateTime";
    case 0x88: return "ReadUserInfo";
    case 0x89: return "RegFinger1";
    case 0x8A: return "RegFinger2";
    case 0x8B: return "RegFinger3";
    case 0x8C: return "ClearReg";
    case 0x93: return "SetDateTime";
    case 0x95: return "SetPeriod";
    case 0xA5: return "ReadPeriod";
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "code %02X", frame[kCodeByte]);
      return text;
    }
  }
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  char pair[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The first pair has no leading space. For example, the bytes 01 80 F6 give "01 80 F6", which
    // is 8 characters.
    std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", bytes[i]);
    out += pair;
  }
  return out;
}

Trace::~Trace() {
  if (fd_ >= 0) ::close(fd_);
}

void Trace::Configure(const std::filesystem::path& settingsFile) {
  // An override, even one naming no file, keeps the settings file from changing the log.
  if (override_) return;
  try {
    std::string file = IniFile(settingsFile).ReadString("trace", "file", "");
    // A relative name is placed under SiteDir(). An empty name passes through unchanged and turns
    // the log off.
    if (!file.empty() && std::filesystem::path(file).is_relative()) file = (SiteDir() / file).string();
    Use(file);
  } catch (const std::exception&) {
    // A log that cannot be written stays off; the lock's work goes on.
  }
}

void Trace::Override(const std::optional<std::string>& file) {
  override_ = file;
  // With no value, the current log stays open until the next Configure decides.
  if (!file) return;
  Use(*file);
}

void Trace::Use(const std::string& file) {
  // Nothing happens when the same file is already open, or when the log is off and asked to stay
  // off. In that case lostError_ is kept for the next real switch.
  if (file == file_ && (fd_ >= 0 || file.empty())) return;
  // The old name and its loss are saved here because the state is reset before the new file opens.
  // The loss is thrown only at the end, once the switch is done.
  const std::string left = file_;
  const int lost = lostError_;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_.clear();
  lostError_ = 0;
  if (!file.empty()) {
    // O_APPEND makes each write go to the current end of the file. O_CLOEXEC keeps the descriptor
    // out of child processes.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      throw std::runtime_error("the protocol log " + file + " cannot be written: " + std::strerror(errno));
    }
    fd_ = fd;
    file_ = file;
    // The header tells at once whether the log takes lines at all (a full
    // disk opens but takes nothing).
    if (!Write("# " + TimeStamp() + " protocol log of " + ProgramName() + ", pid " + std::to_string(::getpid()) +
               ", QXData " ORVO_VERSION ", command line: " + CommandLine())) {
      // The errno is taken before the reset clears lostError_. The new file is then closed, so the
      // log ends up off.
      const int error = lostError_;
      ::close(fd_);
      fd_ = -1;
      file_.clear();
      lostError_ = 0;
      throw std::runtime_error("the protocol log " + file + " cannot be written: " + std::strerror(error));
    }
  }
  // This throw comes after the switch, so the new file is already in use when the caller learns
  // the old one lost lines. If opening the new file threw above, this loss goes unreported.
  if (lost != 0) {
    throw std::runtime_error("the protocol log " + left + " lost lines: " + std::strerror(lost));
  }
}

void Trace::PortOpened(std::uint8_t port, std::int32_t baudRate, int portError) {
  if (!On()) return;
  std::string line = TimeStamp() + " open  port " + std::to_string(port) + ", " + std::to_string(baudRate) +
                     " baud: ";
  // EBUSY gets its own wording. Any other errno uses strerror's text.
  if (portError == 0)
    line += "opened";
  else if (portError == EBUSY)
    line += "not opened, in use by another program";
  else
    line += std::string("not opened, ") + std::strerror(portError);
  Write(line);
}

void Trace::Sent(std::span<const std::uint8_t> frame) {
  if (!On()) return;
  // The command name is padded to 16 columns so the byte counts line up.
  Write(TimeStamp() + " sent  " + Padded(CommandName(frame), 16) + BytesField(frame));
}

void Trace::Received(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> reply) {
  if (!On()) return;
  Write(TimeStamp() + " reply " + Padded(CommandName(frame), 16) + BytesField(reply) + " | " +
        Meaning(frame, reply));
}

void Trace::FellBack(std::span<const std::uint8_t> frame, std::uint16_t waitMs) {
  if (!On()) return;
  Write(TimeStamp() + " fallback " + CommandName(frame) + ": no complete reply within " + std::to_string(waitMs) +
        " ms; sent again with the whole wait, whole waits until the link closes");
}

void Trace::PortClosed() {
  if (!On()) return;
  Write(TimeStamp() + " close");
}

bool Trace::Write(const std::string& text) {
  const std::string line = text + "\n";
  std::size_t done = 0;
  // write may take only part of the line, so the loop carries on from where it stopped. It also
  // retries after an interruption by a signal (EINTR).
  while (done < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A full disk loses the line, not the command; the loss is told when
      // the log is switched off.
      if (lostError_ == 0) lostError_ = n < 0 ? errno : EIO;
      return false;
    }
  }
  return true;
}

}  // namespace orvo::devlink
