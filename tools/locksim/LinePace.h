#pragma once
// The pace of a real serial line: a byte is ten bits (start, eight data
// bits, stop), so at B baud the line carries B / 10 bytes a second. A
// pseudo-terminal carries bytes at once whatever speed is set on it; with
// --baud-pace the simulator holds back its replies to the speed the program
// opened the line with, so a reader meets the delays of a real line.

#include <chrono>
#include <cstddef>
#include <optional>

#include <termios.h>

namespace orvo::locksim {

// The baud rate of a termios speed, or nullopt for B0 and unknown speeds.
std::optional<unsigned> BaudRate(speed_t speed);

// The speed set on the terminal `fd` (the program's end of the line sets
// it; both ends share it), or nullopt when there is none.
std::optional<unsigned> LineBaud(int fd);

// How long `bytes` bytes take on a line of `baud`.
std::chrono::microseconds LineTime(std::size_t bytes, unsigned baud);
// How many whole bytes a line of `baud` carries in `time`.
std::size_t BytesInTime(std::chrono::microseconds time, unsigned baud);

}  // namespace orvo::locksim
