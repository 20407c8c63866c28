#pragma once
// QXData: the lock's serial command protocol. Every export takes its
// arguments with exactly these widths and returns a DeviceStatus (0 success,
// 8 no reply or a reply to another command, any other value as the lock
// answered) unless said otherwise. Downloaded lists come back through the
// exchange files xml/x5.xml and xml/x12.xml beside the running program.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QXDATA_API __attribute__((visibility("default")))

// Connection.
QXDATA_API uint8_t QX_OpenConnection(uint8_t port, int32_t baudRate, uint8_t machineId);
QXDATA_API int32_t QX_CloseConnection(void);
QXDATA_API int32_t QX_EndCommand(uint8_t machineId);

// Records.
QXDATA_API uint8_t QX_ReadRecord(uint8_t machineId, int32_t firstRecordNo);
QXDATA_API uint8_t QX_DeleteRecord(uint8_t machineId, int32_t recordNo, uint16_t* returnedNumber);

// Users and registrations.
QXDATA_API uint8_t QX_ReadUserInfo(uint8_t machineId, uint16_t firstUserNo);
QXDATA_API uint8_t QX_DeleteReg(uint8_t machineId, uint16_t userId, uint8_t userType);
QXDATA_API uint8_t QX_ClearReg(uint8_t machineId);
QXDATA_API uint8_t QX_ReadRegPassword(uint8_t machineId, uint16_t userId, uint8_t* digits,
                                      uint8_t* extra);
QXDATA_API uint8_t QX_ReadRegFinger(uint8_t machineId, uint16_t userId, uint8_t* fingerData);
QXDATA_API uint8_t QX_RegFinger(uint8_t machineId, uint16_t userId, uint8_t enrolCode);

// Clock and periods. Date-time values are days since 1899-12-30.
QXDATA_API uint8_t QX_SetDateTime(uint8_t machineId, double value);
QXDATA_API uint8_t QX_ReadDateTime(uint8_t machineId, double* value);
QXDATA_API uint8_t QX_SetPeriod(uint8_t machineId, uint16_t userId, const uint8_t* periodSet);
QXDATA_API uint8_t QX_ReadPeriod(uint8_t machineId, uint16_t* userId, uint8_t* periodSet);

#ifdef __cplusplus
}
#endif
