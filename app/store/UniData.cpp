#include "app/store/UniData.h"

#include <stdexcept>

#include "app/shell/Messages.h"
#include "app/shell/Translation.h"
#include "common/ProgramDir.h"
#include "devlink/QXData.h"

namespace orvo {

std::uint8_t PortNo = 1;
std::int32_t BaudRate = 19200;
std::uint8_t MachineId = 1;
std::uint16_t LockType = TConfigFile::kDefaultLockType;
bool ShiftUserNumbers = false;
std::unique_ptr<TConfigFile> ConfigFile;

namespace {
TData* theData = nullptr;
}  // namespace

void ReloadLinkSettings() {
  const LinkSettings s = ConfigFile->ReadLinkSettings();
  PortNo = s.port;
  BaudRate = s.baudRate;
  MachineId = s.machineId;
}

TData::TData(std::unique_ptr<db::Connection> conn)
    : conn_(std::move(conn)), qryUser(*conn_), qryRecord(*conn_), qryLanguage(*conn_) {}

TData::~TData() {
  if (theData == this) theData = nullptr;
  LanguageFile.reset();
  ConfigFile.reset();
}

std::unique_ptr<TData> TData::Create() {
  if (theData) throw std::logic_error("the data module exists already");
  ConfigFile = std::make_unique<TConfigFile>(ProgramDir() / "Orvo.ini");

  std::unique_ptr<TData> data;
  try {
    data.reset(new TData(db::Connection::Open(ConfigFile->DatabasePath().string(),
                                              ConfigFile->DatabaseKey())));
    // A file without this table is not the program's database either.
    data->OpenQuery("select * from controlLanguage", data->qryLanguage);
  } catch (const std::exception&) {
    data.reset();
    // No language file is open yet, so these texts show as they stand.
    ShowNotice("tip", "DB connected fail", "OK");
    ConfigFile.reset();
    return nullptr;
  }
  theData = data.get();
  OpenLanguageFile(ConfigFile->ReadLanguageChoice());
  return data;
}

void TData::OpenQuery(const std::string& sql, db::Query& query) {
  query.Close();
  query.ClearSql();
  query.SetSql(sql);
  query.Open();
}

bool TData::ExecuteSQL(const std::string& sql) {
  try {
    conn_->Execute(sql);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::unique_ptr<db::Query> TData::NewQuery() { return std::make_unique<db::Query>(*conn_); }

TData& Data() {
  if (!theData) throw std::logic_error("the data module is not running");
  return *theData;
}

void SafeCloseConnection() noexcept { QX_CloseConnection(); }

std::string QuoteText(std::string_view text) { return db::QuoteText(text); }

}  // namespace orvo
