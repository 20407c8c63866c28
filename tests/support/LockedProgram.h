#pragma once
// A running program's surroundings for window tests: a fresh program folder
// with the installed database, a simulated lock that COM1 reaches, short
// command waits (the simulator answers at once), and the data module,
// without a language file.

#include <memory>
#include <string>
#include <vector>

#include "app/ui/Translation.h"
#include "app/store/UniData.h"
#include "tests/support/QtApp.h"
#include "tests/support/LockSimProcess.h"
#include "tests/support/TestDatabase.h"

namespace orvo::test {

class LockedProgram {
 public:
  explicit LockedProgram(std::vector<std::string> simArgs = {"--records", "60", "--users", "10"},
                         const std::string& orvoIni = "")
      : sim(std::move(simArgs)) {
    QtApp();
    InstallDatabase(folder);
    folder.MapPort(1, sim.PtyPath());
    folder.WriteFile("QXData.ini",
                     "[info]\ns_wokeUp=20\ns_readDateTime=60\ns_setDateTime=60\n");
    if (!orvoIni.empty()) folder.WriteFile("Orvo.ini", orvoIni);
    data = TData::Create();
    if (!data) throw std::runtime_error("the data module did not start");
    // Texts show as the program writes them, so tests compare the English
    // source texts; a test that wants a language opens its file again.
    LanguageFile.reset();
    ReloadLinkSettings();
    LockType = ConfigFile->ReadLockType();
    ShiftUserNumbers = false;
  }

  ProgramFolder folder;
  LockSimProcess sim;
  std::unique_ptr<TData> data;
};

}  // namespace orvo::test
