#include "tools/mkdb/ServerDatabase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace orvo::mkdb {
namespace {

// The tables every version of the program has, the lookup tables last: a
// server holding them all has the program's schema (the program adds the
// later ones at its start).
constexpr const char* kTables[] = {"ORVO_USERINFO", "ORVO_RECORD",   "ORVO_BACKUPRECORD", "ORVO_PERIOD",
                                   "ORVO_USERTYPE", "ORVO_LIMITED",  "ORVO_OPENTYPE",     "controlLanguage"};
// The tables a copy moves: those and the site's locks, which a file of the
// version before named locks does not have.
constexpr const char* kCopiedTables[] = {"ORVO_LOCK",     "ORVO_USERINFO", "ORVO_RECORD",   "ORVO_BACKUPRECORD",
                                         "ORVO_PERIOD",   "ORVO_USERTYPE", "ORVO_LIMITED",  "ORVO_OPENTYPE",
                                         "controlLanguage"};
// The tables of a site's data: a copy goes only into a server where they are
// empty.
constexpr const char* kDataTables[] = {"ORVO_LOCK", "ORVO_USERINFO", "ORVO_RECORD", "ORVO_BACKUPRECORD",
                                       "ORVO_PERIOD"};
// The part of the backup's key beyond user, time and open type: the record
// number, between records whose lock time was no date.
constexpr const char* kBackupRecordNoKey = "case when opTime='2000-01-01 00:00:00' then recordNo else -1 end";
// Rows of one insert statement.
constexpr std::int64_t kRowsPerInsert = 500;

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::int64_t Number(db::Connection& c, const std::string& sql) {
  db::Query q(c);
  q.SetSql(sql);
  q.Open();
  return q.At(0, 0).AsInteger();
}

std::vector<std::string> Columns(db::Connection& c, const std::string& select) {
  db::Query q(c);
  q.SetSql(select);
  q.Open();
  std::vector<std::string> names;
  for (int i = 0; i < q.ColumnCount(); ++i) names.push_back(q.ColumnName(i));
  return names;
}

// A value as a statement writes it.
std::string Literal(const db::Value& v) {
  if (v.IsNull()) return "null";
  if (v.IsInteger()) return std::to_string(v.AsInteger());
  if (v.IsReal() && std::isfinite(v.AsReal())) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.AsReal());
    return std::string(buffer, r.ptr);
  }
  return db::QuoteText(v.AsText());
}

// Where each column of a server table takes its value from.
struct ColumnSource {
  std::string name;
  int fileColumn = -1;     // the file's column, or
  bool isStation = false;  // this PC's station (also for an empty one in the file)
};

class TableCopy {
 public:
  TableCopy(db::Connection& file, db::Connection& server, std::string table, const std::string& station)
      : file_(file), server_(server), table_(std::move(table)), station_(station) {}

  // Copies the rows; returns how many the file holds.
  std::int64_t Run() {
    if (!FileHasTable()) return 0;
    const bool numbered = table_ == "ORVO_RECORD" || table_ == "ORVO_BACKUPRECORD";
    // The file's engine numbers rows of its own; the server keeps the
    // numbers, so that the rows keep their order.
    const std::string select =
        std::string("select ") + (numbered ? "rowid, " : "") + "* from " + table_ + (numbered ? " order by rowid" : "");
    db::Query rows(file_);
    rows.SetSql(select);
    rows.Open();
    for (const auto& name : Columns(server_, "select * from " + table_ + " where 1=0")) {
      ColumnSource source{name};
      for (int c = 0; c < rows.ColumnCount(); ++c)
        if (SameName(rows.ColumnName(c), name)) source.fileColumn = c;
      source.isStation = table_ == "ORVO_RECORD" && SameName(name, "station");
      if (source.fileColumn >= 0 || source.isStation) sources_.push_back(source);
    }
    std::string columns;
    for (const auto& s : sources_) columns += (columns.empty() ? "" : ",") + s.name;
    head_ = "insert into " + table_ + "(" + columns + ") values ";
    if (table_ == "ORVO_BACKUPRECORD") tail_ = " on conflict do nothing";

    std::vector<std::string> batch;
    std::int64_t row = 0;
    for (rows.First(); !rows.Eof(); rows.Next(), ++row) {
      batch.push_back(RowValues(rows));
      if (static_cast<std::int64_t>(batch.size()) == kRowsPerInsert) Insert(batch, row + 1);
    }
    Insert(batch, row);
    return row;
  }

 private:
  bool FileHasTable() const {
    return Number(file_, "select count(*) from sqlite_master where type='table' and name=" + db::QuoteText(table_) +
                             " collate nocase") > 0;
  }

  std::string RowValues(const db::Query& rows) const {
    std::string values = "(";
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      if (i > 0) values += ',';
      const ColumnSource& s = sources_[i];
      const db::Value v = s.fileColumn >= 0 ? rows.At(rows.CurrentRow(), s.fileColumn) : db::Value();
      values += s.isStation && v.AsText().empty() ? db::QuoteText(station_) : Literal(v);
    }
    return values + ")";
  }

  // The rows of a batch in one statement; when the server refuses it, row by
  // row, to name the row it refuses. end: the number of the batch's last
  // row in the file, from 1.
  void Insert(std::vector<std::string>& batch, std::int64_t end) {
    if (batch.empty()) return;
    std::string sql = head_;
    for (std::size_t i = 0; i < batch.size(); ++i) sql += (i ? "," : "") + batch[i];
    try {
      server_.ExecuteOne(sql + tail_);
    } catch (const db::Error&) {
      const std::int64_t first = end - static_cast<std::int64_t>(batch.size()) + 1;
      for (std::size_t i = 0; i < batch.size(); ++i) {
        try {
          server_.ExecuteOne(head_ + batch[i] + tail_);
        } catch (const db::Error& e) {
          std::string reason = e.what();
          reason = reason.substr(0, reason.find(" in statement: "));
          throw std::runtime_error(table_ + " row " + std::to_string(first + static_cast<std::int64_t>(i)) +
                                   " " + batch[i] + " was refused by the server: " + reason);
        }
      }
      throw;
    }
    batch.clear();
  }

  db::Connection& file_;
  db::Connection& server_;
  std::string table_;
  const std::string& station_;
  std::vector<ColumnSource> sources_;
  std::string head_;
  std::string tail_;
};

// The server's key of a backup row, in the file's columns: the same event
// at two doors is two records, in a file whose records name their lock.
std::string BackupKey(db::Connection& file) {
  const auto columns = Columns(file, "select * from ORVO_BACKUPRECORD where 1=0");
  const bool hasLock =
      std::any_of(columns.begin(), columns.end(), [](const std::string& c) { return SameName(c, "lockId"); });
  return std::string(hasLock ? "lockId," : "") + "userId,opTime,openType," + kBackupRecordNoKey;
}

void RequireEmptyServer(db::Connection& server) {
  for (const char* table : kDataTables) {
    const std::int64_t n = Number(server, std::string("select count(*) from ") + table);
    if (n > 0)
      throw std::runtime_error(std::string("the server holds ") + std::to_string(n) + " rows of " + table +
                               " already; a database file is copied only into a server without data");
  }
}

// Two rows for one user number would be one user to the program; the
// server keeps one row per number, so the file must too.
void RequireOneRowPerUser(db::Connection& file) {
  db::Query q(file);
  q.SetSql("select userName, count(*) from ORVO_USERINFO group by userName having count(*) > 1 order by userName");
  q.Open();
  if (!q.HasRows()) return;
  std::string numbers;
  for (q.First(); !q.Eof(); q.Next())
    numbers += (numbers.empty() ? "" : ", ") + q.At(q.CurrentRow(), 0).AsText() + " (" +
               q.At(q.CurrentRow(), 1).AsText() + " rows)";
  throw std::runtime_error("the file has more than one row for the user numbers " + numbers +
                           "; keep one row for each in OrvoManage (User Manage) and copy again");
}

}  // namespace

SchemaState FindSchema(db::Connection& server) {
  int found = 0;
  for (const char* table : kTables)
    found += Number(server, std::string("select count(*) from (select to_regclass(") + db::QuoteText(table) +
                                ") as t) as found where t is not null") > 0;
  if (found == 0) return SchemaState::Missing;
  return found == static_cast<int>(std::size(kTables)) ? SchemaState::Complete : SchemaState::Partial;
}

void CreateServerSchema(db::Connection& server, std::string_view schema) {
  db::Transaction transaction(server);
  server.Execute(std::string(schema));
  transaction.Commit();
}

std::vector<CopiedTable> CopyToServer(db::Connection& file, db::Connection& server, std::string_view schema,
                                      const std::string& station) {
  const SchemaState state = FindSchema(server);
  if (state == SchemaState::Partial)
    throw std::runtime_error("the server has only some of the program's tables; it is left as it is");
  RequireOneRowPerUser(file);

  db::Transaction transaction(server);
  if (state == SchemaState::Missing) server.Execute(std::string(schema));
  RequireEmptyServer(server);
  std::vector<CopiedTable> copied;
  for (const char* table : kCopiedTables) {
    CopiedTable t{table};
    server.ExecuteOne(std::string("delete from ") + table);  // the lookup rows of the schema
    const std::int64_t inFile = TableCopy(file, server, table, station).Run();
    std::int64_t expected = inFile;
    if (t.table == "ORVO_BACKUPRECORD") {
      expected =
          Number(file, "select count(*) from (select distinct " + BackupKey(file) + " from ORVO_BACKUPRECORD) as d");
      t.repeated = inFile - expected;
    }
    t.rows = Number(server, "select count(*) from " + t.table);
    if (t.rows != expected)
      throw std::runtime_error(t.table + ": the server holds " + std::to_string(t.rows) + " rows, the file " +
                               std::to_string(expected) + "; nothing was copied");
    copied.push_back(t);
  }
  // New rows are numbered after the copied ones, and a lock added later
  // after the copied locks, whose ids the records carry.
  const std::pair<const char*, const char*> numbered[] = {
      {"ORVO_RECORD", "rowid"}, {"ORVO_BACKUPRECORD", "rowid"}, {"ORVO_LOCK", "lockid"}};
  for (const auto& [table, column] : numbered)
    server.ExecuteOne(std::string("select setval(pg_get_serial_sequence(") + db::QuoteText(table) + ", " +
                      db::QuoteText(column) + "), (select coalesce(max(" + column + "), 0) + 1 from " + table +
                      "), false)");
  transaction.Commit();
  return copied;
}

}  // namespace orvo::mkdb
