#pragma once
// QXData: the lock's serial command protocol. Every export takes its
// arguments with exactly these widths and returns a DeviceStatus (0 success,
// 8 no reply or a reply to another command, any other value as the lock
// answered) unless said otherwise. Downloaded lists come back through the
// exchange files xml/x5.xml and xml/x12.xml beside the running program.
//
// No exception ever leaves the library. When a command cannot complete
// inside the library itself, it returns QX_STATUS_LIBRARY_ERROR (254) and
// QX_LastError() tells why, naming the file and the reason. This happens
// when QX_ReadRecord or QX_ReadUserInfo cannot write its exchange file (not
// well-formed, no document element, cannot be saved): the lock's list was
// received, but it did not reach the file, so it is not a success. It also
// happens on a null pointer where an export needs a buffer. A lock that
// itself answers 254 leaves QX_LastError() empty, which tells the two apart.
// A missing exchange file is not a failure: it is skipped, and the reader
// of the file then fails naming it.
//
// A reply counts only as far as it arrived: a reply that breaks off before
// its status byte (byte 5), or a success whose data fields did not all
// arrive, is status 8 like no reply at all; a list slot that was cut short
// is not read.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QXDATA_API __attribute__((visibility("default")))

// DeviceStatus: the result of every lock operation. The library makes 8 and
// 254 itself and passes every other value through from the lock's reply;
// the program makes 2 when the link does not open. Values without a name
// here (1, 3, 12 to 253, 255) are the lock's failures.
enum QX_DeviceStatus {
  QX_STATUS_SUCCESS = 0,
  QX_STATUS_FAIL = 1,                // the lock's plain refusal
  QX_STATUS_CONNECTION_FAILED = 2,   // the link did not open (made by the program)
  QX_STATUS_FINGER_FULL = 4,
  QX_STATUS_NO_USER = 5,
  QX_STATUS_FINGER_OCCUPIED = 6,
  QX_STATUS_USER_OCCUPIED = 7,
  QX_STATUS_TIMEOUT = 8,             // no reply, or a reply to another command
  QX_STATUS_INVALID_PERIOD = 9,
  QX_STATUS_ID_NOT_USED = 10,
  QX_STATUS_NO_RECORD = 11,          // also: a download met the end of its range
  QX_STATUS_LIBRARY_ERROR = 254      // could not complete inside the library; see QX_LastError
};

// Connection. QX_OpenConnection gives 0 on any failure, the other two give
// the serial library's result unchanged (0 if they fail inside QXData).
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

// The reason of the library failure of the most recent export call, or an
// empty text when that call had none (also when the lock answered 254).
// Every other export clears it when it starts; the text stays valid until
// the next export call.
QXDATA_API const char* QX_LastError(void);

// Why the port did not open at the most recent QX_OpenConnection, as an
// errno value of the serial library: EBUSY when another program holds the
// port, ENOENT when there is no such device, EACCES without the right to
// open it, ENOTTY when it is no serial device, EINVAL for port 0 or a baud
// rate the line cannot take. 0 when the port opened (a 0 from
// QX_OpenConnection then means the lock did not answer), and before the
// first QX_OpenConnection.
QXDATA_API int32_t QX_PortError(void);

// The protocol log (QXData.ini [trace] file) of this process: from now on
// every frame and reply goes to `file` whatever QXData.ini says, or nowhere
// for an empty text; NULL lets QXData.ini decide again from the next
// QX_OpenConnection. The file is opened for appending at once and gets a
// header line. 1 on success; 0 when it cannot be opened or take its header
// (a full disk), with the reason in QX_LastError() and the log off, and 0
// too, after switching, when the log it leaves lost lines.
QXDATA_API int32_t QX_SetTraceFile(const char* file);

#ifdef __cplusplus
}
#endif
