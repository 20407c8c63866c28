// The exported C functions of libQXData.so: each runs one command of the
// core on the real serial line, behind the boundary guard.

#include "devlink/QXData.h"

#include <optional>
#include <string>

#include "devlink/Boundary.h"
#include "devlink/ClockCommands.h"
#include "devlink/Connection.h"
#include "devlink/HCommTransport.h"
#include "devlink/PeriodCommands.h"
#include "devlink/RecordCommands.h"
#include "devlink/UserCommands.h"

namespace {

using namespace orvo::devlink;

// The one Device of the library, built around a real serial transport on the first call; every
// export shares it, so pacing state and the port error carry over between calls.
Device& Lock() {
  static HCommTransport transport;
  static Device device(transport);
  return device;
}

}  // namespace

extern "C" {

uint8_t QX_OpenConnection(uint8_t port, int32_t baudRate, uint8_t machineId) {
  // A connection export that throws returns 0, the same value as a lock that did not answer;
  // QX_LastError, cleared at the start of each guarded call, tells the two apart.
  return Guarded<uint8_t>(0, [&] { return OpenConnection(Lock(), port, baudRate, machineId); });
}

int32_t QX_CloseConnection(void) {
  return Guarded<int32_t>(0, [&] { return CloseConnection(Lock()); });
}

int32_t QX_EndCommand(uint8_t machineId) {
  return Guarded<int32_t>(0, [&] { return EndCommand(Lock(), machineId); });
}

uint8_t QX_ReadRecord(uint8_t machineId, int32_t firstRecordNo) {
  // Lock commands return kStatusLibraryError when the body throws, for example on a null pointer
  // caught by Required.
  return Guarded(kStatusLibraryError, [&] { return ReadRecord(Lock(), machineId, firstRecordNo); });
}

uint8_t QX_DeleteRecord(uint8_t machineId, int32_t recordNo, uint16_t* returnedNumber) {
  return Guarded(kStatusLibraryError, [&] {
    // Required throws before DeleteRecord is entered, so a null pointer never leads to a frame
    // being sent.
    return DeleteRecord(Lock(), machineId, recordNo, Required(returnedNumber, "returned number"));
  });
}

uint8_t QX_ReadUserInfo(uint8_t machineId, uint16_t firstUserNo) {
  return Guarded(kStatusLibraryError, [&] { return ReadUserInfo(Lock(), machineId, firstUserNo); });
}

uint8_t QX_DeleteReg(uint8_t machineId, uint16_t userId, uint8_t userType) {
  return Guarded(kStatusLibraryError, [&] { return DeleteReg(Lock(), machineId, userId, userType); });
}

uint8_t QX_ClearReg(uint8_t machineId) {
  return Guarded(kStatusLibraryError, [&] { return ClearReg(Lock(), machineId); });
}

uint8_t QX_ReadRegPassword(uint8_t machineId, uint16_t userId, uint8_t* digits, uint8_t* extra) {
  return Guarded(kStatusLibraryError, [&] {
    // RequiredBuffer checks only for null; the caller must supply at least kPasswordDigitsSize
    // bytes, because the span is built with that length.
    return ReadRegPassword(Lock(), machineId, userId,
                           RequiredBuffer<kPasswordDigitsSize>(digits, "password digits"),
                           Required(extra, "extra byte"));
  });
}

uint8_t QX_ReadRegFinger(uint8_t machineId, uint16_t userId, uint8_t* fingerData) {
  return Guarded(kStatusLibraryError, [&] {
    // The caller's buffer must hold kFingerDataSize bytes, since only the pointer is checked.
    return ReadRegFinger(Lock(), machineId, userId,
                         RequiredBuffer<kFingerDataSize>(fingerData, "fingerprint buffer"));
  });
}

uint8_t QX_RegFinger(uint8_t machineId, uint16_t userId, uint8_t enrolCode) {
  return Guarded(kStatusLibraryError, [&] { return RegFinger(Lock(), machineId, userId, enrolCode); });
}

uint8_t QX_SetDateTime(uint8_t machineId, double value) {
  return Guarded(kStatusLibraryError, [&] { return SetDateTime(Lock(), machineId, value); });
}

uint8_t QX_ReadDateTime(uint8_t machineId, double* value) {
  return Guarded(kStatusLibraryError, [&] {
    return ReadDateTime(Lock(), machineId, Required(value, "date-time value"));
  });
}

uint8_t QX_SetPeriod(uint8_t machineId, uint16_t userId, const uint8_t* periodSet) {
  return Guarded(kStatusLibraryError, [&] {
    // The span over periodSet is const, so SetPeriod only reads the caller's period set.
    return SetPeriod(Lock(), machineId, userId,
                     RequiredBuffer<kPeriodSetSize>(periodSet, "period set"));
  });
}

uint8_t QX_ReadPeriod(uint8_t machineId, uint16_t* userId, uint8_t* periodSet) {
  return Guarded(kStatusLibraryError, [&] {
    // Both pointers are checked before ReadPeriod runs, whichever order the arguments are
    // evaluated in.
    return ReadPeriod(Lock(), machineId, Required(userId, "user id"),
                      RequiredBuffer<kPeriodSetSize>(periodSet, "period set"));
  });
}

// Not guarded: returns the stored text, which changes when the next guarded export clears or sets
// it.
const char* QX_LastError(void) { return LastError().c_str(); }

// Reports the error kept by the last OpenConnection and leaves the last error untouched.
int32_t QX_PortError(void) { return Lock().portError; }

int32_t QX_SetTraceFile(const char* file) {
  return Guarded<int32_t>(0, [&] {
    // A null file becomes nullopt for Override; the export returns 1 on success and 0 when
    // Override throws.
    Lock().trace.Override(file ? std::optional<std::string>(file) : std::nullopt);
    return 1;
  });
}

}  // extern "C"
