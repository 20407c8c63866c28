#pragma once
// The settings the program holds for the whole run: the link settings, the
// lock type code and its flag, and the open Orvo.ini they come from.

#include <cstdint>
#include <memory>

#include "app/store/ConfigFile.h"

namespace orvo {

extern std::uint8_t PortNo;
extern std::int32_t BaudRate;
extern std::uint8_t MachineId;
extern std::uint16_t LockType;
// True while the lock type says user numbers from the lock are stored plus 1.
extern bool ShiftUserNumbers;
// The open Orvo.ini; set by the data module's start, freed with it.
extern std::unique_ptr<TConfigFile> ConfigFile;

// PortNo, BaudRate and MachineId := the current lock's, as the database
// holds them (Locks.h); Orvo.ini's [Sys] before the database is open.
void ReloadLinkSettings();

// PortNo, BaudRate and MachineId as one value.
LinkSettings CurrentLink();

}  // namespace orvo
