/*
 * Reads and writes the paced flag, opening QXData.ini in the program folder afresh on each call. A
 * missing entry reads as 1, and any non-zero value counts as paced.
 */
#include "app/store/LinkTiming.h"

#include "common/IniFile.h"
#include "common/ProgramDir.h"

namespace orvo {
namespace {

IniFile TimingFile() { return IniFile(SiteDir() / "QXData.ini"); }

}  // namespace

bool ReadPacedReplies() { return TimingFile().ReadInteger("timing", "paced", 1) != 0; }

void WritePacedReplies(bool paced) { TimingFile().WriteInteger("timing", "paced", paced ? 1 : 0); }

}  // namespace orvo
