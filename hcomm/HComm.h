#pragma once
// HComm: the serial port library that QXData reaches the lock through.
// Port number N (1 for COM1) opens the device named under [ports] N= in
// HComm.ini beside the running program, by default /dev/ttyS{N-1}.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HCOMM_API __attribute__((visibility("default")))

// Opens the port at the baud rate, raw 8N1. Non-zero in the low 8 bits when
// the port is open and usable. An open port is closed first.
HCOMM_API int32_t HOpenComm(uint8_t port, int32_t baudRate);
// Sends count bytes; timeMs bounds how long the send may take.
HCOMM_API int32_t HSendData(const uint8_t* data, int32_t count, int32_t timeMs);
// On entry *count is the number of bytes wanted; on return the number placed
// at the start of buffer. Bytes that did not arrive leave the buffer as it
// was. Returns once the wanted count arrived, else after an idle gap.
HCOMM_API int32_t HReadData(uint8_t* buffer, int32_t* count);
HCOMM_API int32_t HCloseComm(void);

#ifdef __cplusplus
}
#endif
