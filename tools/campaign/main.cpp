// orvo-sitecheck: what a site's database holds, read through the store as
// the program reads it, for the fault campaign (scripts/campaign.sh) to
// check after every step. It opens the site folder's database with the key
// and server Orvo.ini names, as orvo-cli does, and prints one line a fact:
//
//   lock <lockId> <nextRecord, or - before the first download>
//   backup <lockId> <recordNo> <userId> <openType> <yyyy-mm-dd hh:mm:ss>
//   integrity <the engine's own check: ok, or what it found>
//
// --exec SQL runs one statement instead (the campaign's own test spoils a
// site with it, to see the campaign notice). Exit 0, or 1 with the reason
// on the error output when the database does not open or refuses.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/store/UniData.h"
#include "common/IniFile.h"
#include "common/ProgramDir.h"
#include "db/Database.h"

namespace {

using namespace orvo;

void PrintRows(const std::string& sql, const std::string& tag) {
  auto q = Data().NewQuery();
  Data().OpenQuery(sql, *q);
  for (std::int64_t r = 0; r < q->RowCount(); ++r) {
    std::cout << tag;
    for (int c = 0; c < q->ColumnCount(); ++c) {
      const db::Value v = q->At(r, c);
      std::cout << ' ' << (v.IsNull() ? std::string("-") : v.AsText());
    }
    std::cout << '\n';
  }
}

// A server checks its own pages; a file is checked by the engine's pragma.
std::string Integrity() {
  if (Data().OnServer()) return "ok";
  auto q = Data().NewQuery();
  Data().OpenQuery("PRAGMA integrity_check", *q);
  std::string found;
  for (std::int64_t r = 0; r < q->RowCount(); ++r) found += (found.empty() ? "" : "; ") + q->At(r, 0).AsText();
  return found;
}

int Usage() {
  std::cerr << "usage: orvo-sitecheck --folder DIR [--exec SQL]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, exec;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--folder") folder = argv[i + 1];
    else if (option == "--exec") exec = argv[i + 1];
    else return Usage();
  }
  if (folder.empty() || argc % 2 == 0) return Usage();
  ::setenv("ORVO_HOME", std::filesystem::absolute(folder).c_str(), 1);
  try {
    orvo::PrepareSiteDir();
    orvo::CheckSettingsFiles(orvo::SiteDir());
    std::string failure;
    const auto data = TData::Create(&failure);
    if (!data) {
      std::cerr << "orvo-sitecheck: the database does not open: " << failure << '\n';
      return 1;
    }
    if (!exec.empty()) {
      Data().ADOConn().ExecuteOne(exec);
      return 0;
    }
    PrintRows("select lockId, nextRecord from ORVO_LOCK order by lockId", "lock");
    PrintRows("select lockId, recordNo, userId, openType, opTime from ORVO_BACKUPRECORD", "backup");
    std::cout << "integrity " << Integrity() << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "orvo-sitecheck: " << e.what() << '\n';
    return 1;
  }
}
