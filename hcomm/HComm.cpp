// The exported C functions of libHComm.so over one SerialPort.

#include "hcomm/HComm.h"

#include <algorithm>
#include <cerrno>

#include "hcomm/PortSettings.h"
#include "hcomm/SerialPort.h"

namespace {

using orvo::hcomm::SerialPort;

// The one port that all the exported functions share; idle is replaced from HComm.ini at every
// open whose settings could be read, even when the device then fails to open.
struct OpenPort {
  SerialPort line;
  std::chrono::milliseconds idle{50};
  int32_t openError = 0;  // why the last open failed (errno), 0 when it did not
};

// A function-local static is built on first use, and its destructor closes the device at process
// exit.
OpenPort& Port() {
  static OpenPort port;
  return port;
}

}  // namespace

extern "C" {

int32_t HOpenComm(uint8_t port, int32_t baudRate) {
  OpenPort& open = Port();
  // Closing before any check means a failed open always leaves no port open.
  open.line.Close();
  open.openError = 0;
  const auto speed = orvo::hcomm::BaudSpeed(baudRate);
  if (port == 0 || !speed) {
    open.openError = EINVAL;
    return 0;
  }
  try {
    const orvo::hcomm::PortSettings settings = orvo::hcomm::LoadPortSettings(port);
    open.idle = settings.idle;
    if (open.line.Open(settings.device, *speed)) return 1;
    open.openError = open.line.OpenError();
    return 0;
  } catch (...) {  // the settings file could not be read: treat as no port
    open.openError = EIO;
    return 0;
  }
}

int32_t HSendData(const uint8_t* data, int32_t count, int32_t timeMs) {
  OpenPort& open = Port();
  if (!open.line.IsOpen()) return -1;
  if (!data || count <= 0) return 0;
  open.line.DiscardInput();
  const auto sent = open.line.Write({data, static_cast<std::size_t>(count)},
                                    std::chrono::milliseconds(std::max(timeMs, 0)));
  return static_cast<int32_t>(sent);
}

int32_t HReadData(uint8_t* buffer, int32_t* count) {
  if (!count) return -1;
  const int32_t wanted = *count;
  *count = 0;
  OpenPort& open = Port();
  if (!open.line.IsOpen()) return -1;
  if (!buffer || wanted <= 0) return 0;
  *count = static_cast<int32_t>(
      open.line.Read({buffer, static_cast<std::size_t>(wanted)}, open.idle));
  return *count;
}

int32_t HCloseComm(void) { return Port().line.Close() ? 1 : 0; }

int32_t HOpenError(void) { return Port().openError; }

}  // extern "C"
