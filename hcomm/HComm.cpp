// The exported C functions of libHComm.so over one SerialPort.

#include "hcomm/HComm.h"

#include <algorithm>

#include "hcomm/PortSettings.h"
#include "hcomm/SerialPort.h"

namespace {

using orvo::hcomm::SerialPort;

struct OpenPort {
  SerialPort line;
  std::chrono::milliseconds idle{50};
};

OpenPort& Port() {
  static OpenPort port;
  return port;
}

}  // namespace

extern "C" {

int32_t HOpenComm(uint8_t port, int32_t baudRate) {
  OpenPort& open = Port();
  open.line.Close();
  const auto speed = orvo::hcomm::BaudSpeed(baudRate);
  if (port == 0 || !speed) return 0;
  try {
    const orvo::hcomm::PortSettings settings = orvo::hcomm::LoadPortSettings(port);
    open.idle = settings.idle;
    return open.line.Open(settings.device, *speed) ? 1 : 0;
  } catch (...) {  // the settings file could not be read: treat as no port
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

}  // extern "C"
