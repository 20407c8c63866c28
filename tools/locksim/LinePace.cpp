/*
 * Converts between termios speed constants, baud rates, byte counts and durations to pace replies.
 * BaudRate looks a speed up in a fixed table, and LineBaud applies it to a terminal's output
 * speed. LineTime and BytesInTime are inverse conversions in integer arithmetic. Both truncate, so
 * a round trip can come back one byte short.
 */
#include "tools/locksim/LinePace.h"

#include <array>
#include <cstdint>
#include <utility>

namespace orvo::locksim {

std::optional<unsigned> BaudRate(speed_t speed) {
  static constexpr std::array<std::pair<speed_t, unsigned>, 29> kRates{{
      {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},
      {B150, 150},         {B200, 200},         {B300, 300},         {B600, 600},
      {B1200, 1200},       {B1800, 1800},       {B2400, 2400},       {B4800, 4800},
      {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
      {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
      {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000},
      {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000},
      {B4000000, 4000000},
  }};
  // Linear search; B0 and speeds not in the table give nullopt.
  for (const auto& [s, rate] : kRates)
    if (s == speed) return rate;
  return std::nullopt;
}

std::optional<unsigned> LineBaud(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return std::nullopt;
  // Only the output speed is read.
  return BaudRate(cfgetospeed(&tio));
}

namespace {
constexpr std::uint64_t kBitsPerByte = 10;
constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;
}  // namespace

std::chrono::microseconds LineTime(std::size_t bytes, unsigned baud) {
  // Multiplies before dividing to keep precision: 25 bytes at 19200 baud is 250000000 / 19200 =
  // 13020 µs, truncated.
  return std::chrono::microseconds(bytes * kBitsPerByte * kMicrosecondsPerSecond / baud);
}

std::size_t BytesInTime(std::chrono::microseconds time, unsigned baud) {
  // A zero or negative time carries no bytes.
  if (time.count() <= 0) return 0;
  // 13020 µs at 19200 baud gives 249984000 / 10 / 1000000 = 24 whole bytes, so truncation makes
  // the round trip from 25 bytes come back as 24.
  return static_cast<std::size_t>(static_cast<std::uint64_t>(time.count()) * baud / kBitsPerByte /
                                  kMicrosecondsPerSecond);
}

}  // namespace orvo::locksim
