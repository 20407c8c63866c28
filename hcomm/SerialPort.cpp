#include "hcomm/SerialPort.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orvo::hcomm {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, for poll(): never negative.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on fd until the deadline. The revents, or 0 on timeout.
short WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, MillisecondsUntil(deadline));
    if (n > 0) return p.revents;
    if (n == 0 || errno != EINTR) return 0;
  }
}

}  // namespace

std::optional<speed_t> BaudSpeed(std::int32_t baudRate) {
  switch (baudRate) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    case 2500000: return B2500000;
    case 3000000: return B3000000;
    case 3500000: return B3500000;
    case 4000000: return B4000000;
    default: return std::nullopt;
  }
}

bool SerialPort::Open(const std::string& device, speed_t speed) {
  Close();
  openError_ = 0;
  // A terminal in exclusive mode refuses the open itself with EBUSY.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    openError_ = errno;
    return false;
  }
  auto fail = [&](int error) {
    ::close(fd);  // also ends a flock taken here
    openError_ = error;
    return false;
  };

  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);

  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return fail(errno);  // fails for anything but a terminal
  cfmakeraw(&tio);  // 8 data bits, no parity, no byte rewriting
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSTOPB | CRTSCTS);
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  errno = 0;
  if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0 || tcsetattr(fd, TCSANOW, &tio) != 0)
    return fail(errno ? errno : EINVAL);
  if (ioctl(fd, TIOCEXCL) != 0) return fail(errno);
  tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  return true;
}

bool SerialPort::Close() {
  if (fd_ < 0) return false;
  // The exclusive mode belongs to the terminal, not to this descriptor: it
  // would outlive the close while another descriptor (a simulated lock's
  // own side of its line) keeps the terminal open.
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  return true;
}

void SerialPort::DiscardInput() {
  if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

std::size_t SerialPort::Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds limit) {
  if (fd_ < 0) return 0;
  const auto deadline = Clock::now() + limit;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    if (!(WaitFor(fd_, POLLOUT, deadline) & POLLOUT)) break;  // time is up, or the line is gone
  }
  return sent;
}

std::size_t SerialPort::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds idle) {
  if (fd_ < 0) return 0;
  std::size_t got = 0;
  auto deadline = Clock::now() + idle;
  while (got < buffer.size()) {
    if (!(WaitFor(fd_, POLLIN, deadline) & POLLIN)) break;  // idle gap passed, or hang-up
    const ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      deadline = Clock::now() + idle;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      break;
    }
  }
  return got;
}

}  // namespace orvo::hcomm
