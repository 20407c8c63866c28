/*
 * Reads HComm.ini from the site folder at every call: the device path for a port number, falling
 * back to a /dev/ttyS name, and the read idle gap, clamped to 0 to 60000 ms.
 */
#include "hcomm/PortSettings.h"

#include <algorithm>

#include "common/IniFile.h"
#include "common/ProgramDir.h"

namespace orvo::hcomm {
namespace {

constexpr std::int64_t kDefaultIdleMs = 50;
constexpr std::int64_t kMaxIdleMs = 60000;

// The device number is one less than the port number: port 1 gives /dev/ttyS0.
std::string DefaultDevice(std::uint8_t port) { return "/dev/ttyS" + std::to_string(port - 1); }

}  // namespace

PortSettings LoadPortSettings(std::uint8_t port) {
  const IniFile ini(SiteDir() / "HComm.ini");
  PortSettings settings;
  settings.device = ini.ReadString("ports", std::to_string(port), "");
  // An empty value counts the same as a missing key.
  if (settings.device.empty()) settings.device = DefaultDevice(port);
  settings.idle = std::chrono::milliseconds(
      std::clamp<std::int64_t>(ini.ReadInteger("timing", "idle", kDefaultIdleMs), 0, kMaxIdleMs));
  return settings;
}

}  // namespace orvo::hcomm
