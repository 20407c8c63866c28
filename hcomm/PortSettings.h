#pragma once
// HComm.ini beside the running program: which device a port number opens
// ([ports] N=path, by default /dev/ttyS{N-1}) and the idle gap of a read
// ([timing] idle, milliseconds).

#include <chrono>
#include <cstdint>
#include <string>

namespace orvo::hcomm {

struct PortSettings {
  std::string device;
  std::chrono::milliseconds idle{50};
};

// Read afresh at every call, so an edited file counts from the next open.
PortSettings LoadPortSettings(std::uint8_t port);

}  // namespace orvo::hcomm
