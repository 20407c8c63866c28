#include "app/store/UniData.h"

#include <stdexcept>

#include "common/ProgramDir.h"

namespace orvo {

namespace {
TData* theData = nullptr;
}  // namespace

TData::TData(std::unique_ptr<db::Connection> conn)
    : conn_(std::move(conn)), qryUser(*conn_), qryRecord(*conn_), qryLanguage(*conn_) {}

TData::~TData() {
  if (theData == this) theData = nullptr;
  LanguageFile.reset();
  ConfigFile.reset();
}

std::unique_ptr<TData> TData::Create(std::string* failure) {
  if (theData) throw std::logic_error("the data module exists already");
  ConfigFile = std::make_unique<TConfigFile>(ProgramDir() / "Orvo.ini");

  std::unique_ptr<TData> data;
  try {
    data.reset(new TData(db::Connection::Open(ConfigFile->DatabasePath().string(),
                                              ConfigFile->DatabaseKey())));
    // A file without this table is not the program's database either.
    data->OpenQuery("select * from controlLanguage", data->qryLanguage);
    // Pages kept in memory: 16 MB, where the engine's default is 2 MB. A
    // deletion of a month of records out of years of them changes pages
    // all over the table's indexes; with the default, the engine writes
    // them out (and encrypts them) again and again before the commit.
    data->ADOConn().Execute("PRAGMA cache_size=-16384");
  } catch (const std::exception& e) {
    if (failure) *failure = e.what();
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
    conn_->ExecuteOne(sql);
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

std::string QuoteText(std::string_view text) { return db::QuoteText(text); }

}  // namespace orvo
