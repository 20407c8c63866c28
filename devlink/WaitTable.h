#pragma once
// How long each step sleeps between sending a command and reading the
// lock's reply, in milliseconds, from section [info] of QXData.ini beside
// the running program. The table is all 0 until the first load, so a
// command sent before the first open sleeps 0 ms.
//
// Section [timing] says how the waits are used: paced=1 (the default) reads
// a reply as soon as it is complete, the wait being only the limit; paced=0
// sleeps the whole wait and reads once. gap (ms, default 5) is the pause a
// paced link keeps between a complete reply and the next frame, for locks
// that need a moment before they listen again. Until the first load the
// table is fixed, as it is all 0. The environment variable ORVO_PACED (1 or
// 0), when set, chooses for the process whatever the file says: one run of
// orvo-cli with --paced or --fixed.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace orvo::devlink {

enum class Wait {
  WokeUp,
  ReadReg,
  DeleteReg,
  ClearReg,
  ReadRecord,
  DeleteRecord,
  SetDateTime,
  ReadDateTime,
  ReadUserInfo,
  SetPeriod,
  ReadPeriod,
  RegFinger1,
  RegFinger2,
  RegFinger3,
};
inline constexpr std::size_t kWaitCount = 14;

class WaitTable {
 public:
  // Each key with its default when the file, the key or a valid integer is
  // missing; a value outside 0 to 65535 is taken modulo 65536.
  void Load(const std::filesystem::path& iniFile);

  std::uint16_t operator[](Wait step) const { return ms_[static_cast<std::size_t>(step)]; }

  bool Paced() const { return paced_; }
  std::chrono::milliseconds Gap() const { return gap_; }

 private:
  std::array<std::uint16_t, kWaitCount> ms_{};
  bool paced_ = false;
  std::chrono::milliseconds gap_{0};
};

// The site folder's QXData.ini.
std::filesystem::path WaitTableFile();

}  // namespace orvo::devlink
