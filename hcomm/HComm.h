#pragma once
// HComm: the serial port library that QXData reaches the lock through.
// Port number N (1 for COM1) opens the device named under [ports] N= in
// HComm.ini beside the running program, by default /dev/ttyS{N-1}.
//
// How the port works (choices of this library; QXData relies on none of
// them beyond what each function below promises):
//   - Line: raw 8 data bits, no parity, 1 stop bit, no flow control (neither
//     RTS/CTS nor XON/XOFF), modem lines ignored (CLOCAL), receiver on. Raw
//     mode is what lets every byte value through unchanged in both
//     directions. Baud rates: every standard termios rate from 50 to
//     4000000 (9600, 19200 and 38400 among them); any other rate fails the
//     open.
//   - The device is opened with O_NOCTTY, so a lock on a terminal line can
//     never become the program's controlling terminal, and non-blocking:
//     reads and writes wait through poll() with their own time bounds.
//   - One port at a time. Opening while a port is open closes the old one
//     first, also when the new open then fails.
//   - One program per device: an open port holds its device exclusively
//     (flock and the terminal's exclusive mode) until HCloseComm or the end
//     of the process. Another program that opens the same device meanwhile
//     is refused, and HOpenError() gives it EBUSY; the first goes on
//     undisturbed.
//   - HComm.ini [timing] idle (milliseconds, default 50, 0 to 60000) is the
//     idle gap of HReadData. It and [ports] are read at every HOpenComm.
// All calls run on the caller's thread; the library holds no other state.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HCOMM_API __attribute__((visibility("default")))

// Opens the port at the baud rate, raw 8N1. Non-zero in the low 8 bits when
// the port is open and usable (1); 0 for port 0, an unsupported baud rate,
// or a device that is missing, cannot be opened or is not a terminal. An
// open port is closed first.
HCOMM_API int32_t HOpenComm(uint8_t port, int32_t baudRate);
// Sends count bytes; timeMs bounds how long the send may take (waiting for
// the line to take the bytes; a time of 0 or less still makes one attempt).
// Input that arrived before the send is discarded first, so a late reply to
// an earlier command is never read as the reply to this one. Returns the
// number of bytes handed to the line, or -1 when no port is open.
HCOMM_API int32_t HSendData(const uint8_t* data, int32_t count, int32_t timeMs);
// On entry *count is the number of bytes wanted; on return the number placed
// at the start of buffer. Bytes that did not arrive leave the buffer as it
// was. Returns as soon as the wanted count arrived, else once no byte came
// for the idle gap (counted from the start of the read for the first byte).
// Returns the count placed, or -1 (count 0) when no port is open.
HCOMM_API int32_t HReadData(uint8_t* buffer, int32_t* count);
// Closes the port. 1 when a port was open, else 0.
HCOMM_API int32_t HCloseComm(void);
// Why the last HOpenComm failed, as an errno value: EBUSY when another
// program (or another open of this one) holds the device, ENOENT when there
// is no such device, EACCES without the right to open it, ENOTTY when it is
// not a serial device, EINVAL for port 0 or a baud rate the line cannot
// take, EIO when HComm.ini could not be read. 0 when it succeeded, and
// before the first HOpenComm.
HCOMM_API int32_t HOpenError(void);

#ifdef __cplusplus
}
#endif
