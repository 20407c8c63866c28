/*
 * Fills the per-step reply waits from section [info] of an INI file, each under its own key with
 * its own default, then reads pacing and the inter-frame gap from [timing]. After the file is
 * read, the environment variable can overrule the paced choice for the whole process. Every value
 * is read again on each Load, so a later Load replaces all of them.
 */
#include "devlink/WaitTable.h"

#include <cstdlib>
#include <string_view>

#include "common/IniFile.h"
#include "common/ProgramDir.h"

namespace orvo::devlink {
namespace {

// One row of the key table: the step, its key in [info], and the milliseconds used when that key
// gives no integer.
struct WaitKey {
  Wait step;
  const char* key;
  std::int64_t defaultMs;
};

// Each of the 14 Wait values has one row here; Load writes ms_ at the row's own step, so the order
// of the rows does not matter.
constexpr std::array<WaitKey, kWaitCount> kKeys{{
    {Wait::WokeUp, "s_wokeUp", 100},
    {Wait::ReadReg, "s_readReg", 500},
    {Wait::DeleteReg, "s_deleteReg", 500},
    {Wait::ClearReg, "s_clearReg", 500},
    {Wait::ReadRecord, "s_readRecord", 500},
    {Wait::DeleteRecord, "s_deleteRecord", 500},
    {Wait::SetDateTime, "s_setDateTime", 500},
    {Wait::ReadDateTime, "s_readDateTime", 500},
    {Wait::ReadUserInfo, "s_readUserInfo", 500},
    {Wait::SetPeriod, "s_setPeriod", 500},
    {Wait::ReadPeriod, "s_readPeriod", 500},
    {Wait::RegFinger1, "s_regFinger1", 500},
    {Wait::RegFinger2, "s_regFinger2", 500},
    {Wait::RegFinger3, "s_regFinger3", 500},
}};

constexpr std::int64_t kDefaultGapMs = 5;
constexpr const char* kPacedVariable = "ORVO_PACED";

}  // namespace

void WaitTable::Load(const std::filesystem::path& iniFile) {
  const IniFile ini(iniFile);
  for (const WaitKey& k : kKeys) {
    // The conversion to 16 bits unsigned is the modulo 65536.
    ms_[static_cast<std::size_t>(k.step)] =
        static_cast<std::uint16_t>(ini.ReadInteger("info", k.key, k.defaultMs));
  }
  // Any non-zero integer counts as paced; without the key the link is paced.
  paced_ = ini.ReadInteger("timing", "paced", 1) != 0;
  // One run of a program may choose otherwise (orvo-cli --paced, --fixed).
  if (const char* chosen = std::getenv(kPacedVariable)) paced_ = std::string_view(chosen) != "0";
  // The gap is cut to 16 bits as the waits are, so 65541 gives 5 ms and -1 gives 65535 ms.
  gap_ = std::chrono::milliseconds(static_cast<std::uint16_t>(ini.ReadInteger("timing", "gap", kDefaultGapMs)));
}

std::filesystem::path WaitTableFile() { return SiteDir() / "QXData.ini"; }

}  // namespace orvo::devlink
