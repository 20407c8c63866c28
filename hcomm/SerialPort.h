#pragma once
// One serial device in raw 8N1 mode over POSIX termios, with reads and
// writes bounded in time through poll().

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <termios.h>

namespace orvo::hcomm {

// The termios speed of a baud rate, or nullopt when termios has none.
std::optional<speed_t> BaudSpeed(std::int32_t baudRate);

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort() { Close(); }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Closes any open device first. False when the device cannot be opened,
  // is not a terminal, or is held by another port (of this or another
  // program); the port is then closed and OpenError() says why.
  //
  // An open port holds the device alone: an exclusive flock(), which every
  // process that opens the device through this library respects, root
  // included, and the terminal's exclusive mode (TIOCEXCL), which keeps out
  // any other program that opens it without root's rights. Both end with
  // Close(), and with the process.
  bool Open(const std::string& device, speed_t speed);
  bool IsOpen() const { return fd_ >= 0; }
  // True when a device was open.
  bool Close();

  // Why the last Open failed, as an errno value: EBUSY when another port
  // holds the device, ENOENT, EACCES, ENOTTY (not a terminal), EINVAL (a
  // speed the terminal refuses) and so on; 0 after an Open that succeeded.
  int OpenError() const { return openError_; }

  // Drops input that arrived and was not read yet.
  void DiscardInput();
  // Writes the bytes until all are taken or the time is up; the number taken.
  std::size_t Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds limit);
  // Reads into buffer until it is full or no byte came for `idle`; the
  // number read. Bytes of buffer past that number are not touched.
  std::size_t Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds idle);

 private:
  int fd_ = -1;
  int openError_ = 0;
};

}  // namespace orvo::hcomm
