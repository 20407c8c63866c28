#include "app/store/UniData.h"

#include <stdexcept>

#include "common/ProgramDir.h"

namespace orvo {

namespace {
TData* theData = nullptr;

// The connection Orvo.ini asks for: the server of [db] server, else the
// local file.
std::unique_ptr<db::Connection> Connect(const TConfigFile& config) {
  const std::string server = config.DatabaseServer();
  if (server.empty()) return db::Connection::Open(config.DatabasePath().string(), config.DatabaseKey());
  const auto password = config.ServerPassword();
  return db::Connection::OpenServer(server, password ? &*password : nullptr, "OrvoManage");
}

// A database made before PCs could share a server has no station in its
// working table: it gets the column, and the records it holds become this
// PC's.
void AddStationColumn(db::Connection& connection, const std::string& station) {
  {
    db::Query columns(connection);
    columns.SetSql("select * from ORVO_RECORD where 1=0");
    columns.Open();
    if (columns.FindColumn("station") >= 0) return;
  }
  db::Transaction transaction(connection);
  connection.ExecuteOne("alter table ORVO_RECORD add column station TEXT not null default ''");
  if (!station.empty()) connection.ExecuteOne("update ORVO_RECORD set station=" + db::QuoteText(station));
  connection.ExecuteOne("create index ORVO_RECORD_station on ORVO_RECORD(station)");
  transaction.Commit();
}
// A server made before records without a valid time were kept apart has a
// backup key of user, time and open type alone, under which those records
// fold into one: the key gets the record number for them.
void UpgradeBackupKey(db::Connection& connection) {
  if (connection.Dialect() != db::SqlDialect::PostgreSQL) return;  // the file's index decides nothing
  {
    db::Query index(connection);
    index.SetSql("select indexdef from pg_indexes where indexname='orvo_backuprecord_record'");
    index.Open();
    if (index.RowCount() == 0 || index.At(0, 0).AsText().find("CASE") != std::string::npos) return;
  }
  db::Transaction transaction(connection);
  connection.ExecuteOne("drop index if exists ORVO_BACKUPRECORD_record");
  connection.ExecuteOne(std::string("create unique index ORVO_BACKUPRECORD_record on ORVO_BACKUPRECORD(userId, opTime, "
                                    "openType, ") + kBackupKeyRecordNo + ")");
  transaction.Commit();
}

// A database made before each PC kept its own period marks has them in
// ORVO_PERIOD.selected, one set for the site: it gets the table of marks by
// station, and the marks it holds become this PC's.
void AddPeriodMarks(db::Connection& connection, const std::string& station) {
  {
    db::Query tables(connection);
    tables.SetSql(connection.Dialect() == db::SqlDialect::PostgreSQL
                      ? "select 1 where to_regclass('orvo_periodmark') is not null"
                      : "select 1 from sqlite_master where type='table' and name='ORVO_PERIODMARK'");
    tables.Open();
    if (tables.HasRows()) return;
  }
  const std::string mine = db::QuoteText(station);
  db::Transaction transaction(connection);
  // Another PC may be making it at the same moment.
  connection.ExecuteOne("create table if not exists ORVO_PERIODMARK (station text not null default '', "
                        "userId integer not null)");
  connection.ExecuteOne(
      "create unique index if not exists ORVO_PERIODMARK_station on ORVO_PERIODMARK(station, userId)");
  connection.ExecuteOne("insert into ORVO_PERIODMARK(station,userId) select distinct " + mine +
                        ",userId from ORVO_PERIOD where selected=1 and userId is not null and not exists "
                        "(select 1 from ORVO_PERIODMARK where station=" + mine +
                        " and ORVO_PERIODMARK.userId=ORVO_PERIOD.userId)");
  transaction.Commit();
}
}  // namespace

TData::TData(std::unique_ptr<db::Connection> conn, std::string station)
    : conn_(std::move(conn)),
      station_(std::move(station)),
      qryUser(*conn_),
      qryRecord(*conn_),
      qryLanguage(*conn_) {}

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
    auto connection = Connect(*ConfigFile);
    const bool onServer = connection->Dialect() == db::SqlDialect::PostgreSQL;
    data.reset(new TData(std::move(connection), ConfigFile->Station(onServer)));
    // A file without this table is not the program's database either.
    data->OpenQuery("select * from controlLanguage", data->qryLanguage);
    // Pages kept in memory: 16 MB, where the engine's default is 2 MB. A
    // deletion of a month of records out of years of them changes pages
    // all over the table's indexes; with the default, the engine writes
    // them out (and encrypts them) again and again before the commit.
    if (!onServer) data->ADOConn().Execute("PRAGMA cache_size=-16384");
    AddStationColumn(data->ADOConn(), data->Station());
    UpgradeBackupKey(data->ADOConn());
    AddPeriodMarks(data->ADOConn(), data->Station());
  } catch (const SettingsFileError&) {
    // No database failure: Orvo.ini itself cannot be read.
    ConfigFile.reset();
    throw;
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
