/*
 * Holds the run-wide link settings, lock type code and open Orvo.ini as globals, returns the link
 * settings as one value, and sets ShiftUserNumbers from the lock type's group.
 */
#include "app/store/Settings.h"

#include "app/store/LockTypes.h"

namespace orvo {

std::uint8_t PortNo = LinkSettings{}.port;
std::int32_t BaudRate = LinkSettings{}.baudRate;
std::uint8_t MachineId = LinkSettings{}.machineId;
std::uint16_t LockType = kDefaultLockType;
bool ShiftUserNumbers = false;
std::unique_ptr<TConfigFile> ConfigFile;

LinkSettings CurrentLink() { return {PortNo, BaudRate, MachineId}; }

void ApplyLockTypeFlag(std::uint16_t code) {
  switch (GroupOf(code)) {
    case LockGroup::A: ShiftUserNumbers = true; break;
    case LockGroup::B: ShiftUserNumbers = false; break;
    // Groups None and Other leave ShiftUserNumbers as the last call set it.
    case LockGroup::None:
    case LockGroup::Other: break;
  }
}

}  // namespace orvo
