/*
 * Opens and closes the serial link and sends the wake-up and end frames, both code 0x80 and
 * differing only in the last parameter byte. Opening configures the trace, opens the port and
 * records why it failed. It then reloads the wait table and resets pacing before any wake-up, so
 * the first wake-up runs paced with fresh waits.
 */
#include "devlink/Connection.h"

#include <array>
#include <cerrno>
#include <chrono>

#include "devlink/CommandExchange.h"
#include "devlink/Frame.h"

namespace orvo::devlink {
namespace {

constexpr std::uint8_t kWakeUpCode = 0x80;
constexpr std::size_t kWakeUpReplySize = 22;
constexpr int kWakeUpTries = 3;
constexpr std::chrono::milliseconds kWakeUpPause{300};

CommandFrame WakeUpFrame(std::uint8_t machineId) { return BuildFrame(machineId, kWakeUpCode, {0, 0, 0}); }
CommandFrame EndFrame(std::uint8_t machineId) { return BuildFrame(machineId, kWakeUpCode, {0, 0, 1}); }

}  // namespace

bool WakeUp(Device& device, std::uint8_t machineId) {
  const CommandFrame frame = WakeUpFrame(machineId);
  std::array<std::uint8_t, kWakeUpReplySize> reply{};
  Transfer(device, {.frame = frame, .wait = Wait::WokeUp}, reply);
  // No echo or status is checked: any non-zero byte among the 22 counts as an answer, and bytes
  // that never arrived stay zero.
  return !IsEmptySlot(reply);
}

std::uint8_t OpenConnection(Device& device, std::uint8_t port, std::int32_t baudRate,
                            std::uint8_t machineId) {
  device.trace.Configure(WaitTableFile());
  // Only the low byte of the open result decides success, so 0x100 counts as a failure.
  const bool portOpen = (device.transport.Open(port, baudRate) & 0xFF) != 0;
  device.portError = 0;
  if (!portOpen) {
    device.portError = device.transport.OpenError();
    if (device.portError == 0) device.portError = EIO;  // a line that cannot say why
  }
  device.trace.PortOpened(port, baudRate, device.portError);
  device.waits.Load(WaitTableFile());
  // Resetting after the load keeps a fallback from an earlier link from carrying over into this
  // one.
  device.ResetPacing();
  bool answered = portOpen && WakeUp(device, machineId);
  // Three attempts in all, 300 ms apart; when the port did not open, the first attempt is skipped
  // and the loop still makes two.
  for (int attempt = 1; attempt < kWakeUpTries && !answered; ++attempt) {
    device.transport.Sleep(kWakeUpPause);
    answered = WakeUp(device, machineId);
  }
  return answered ? 1 : 0;
}

std::int32_t CloseConnection(Device& device) {
  device.trace.PortClosed();
  // Pacing is reset so a fallback does not outlast the link.
  device.ResetPacing();
  return device.transport.Close();
}

std::int32_t EndCommand(Device& device, std::uint8_t machineId) {
  const CommandFrame frame = EndFrame(machineId);
  std::array<std::uint8_t, kWakeUpReplySize> reply{};
  // The result is the transport's read result from the last attempt Transfer made.
  return Transfer(device, {.frame = frame, .wait = Wait::WokeUp}, reply).result;
}

}  // namespace orvo::devlink
