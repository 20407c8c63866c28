// The two schemas made from data/schema.sql.in, side by side: a fresh local
// file and a fresh server database have the same tables, columns, lookup rows
// and indexes, apart from the differences the source marks as one engine's
// own. Each engine is read through its own catalogue (the file's pragmas, the
// server's information_schema and pg_index), so a column, index or row that
// reaches one engine only shows up here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace orvo::db {
namespace {

// A server default without its cast: "''::text" is "''". (No std::regex:
// GCC 12 warns wrongly inside it under the sanitizers.)
std::string WithoutCast(const std::string& value) {
  const auto cast = value.rfind("::");
  if (cast == std::string::npos) return value;
  const std::string type = value.substr(cast + 2);
  const bool plainType = !type.empty() && type.find_first_not_of("abcdefghijklmnopqrstuvwxyz ") == std::string::npos;
  return plainType ? value.substr(0, cast) : value;
}

// An index definition laid out on several lines, as one line: runs of blanks
// as one, none inside the parentheses' edges.
std::string OneLine(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (blank) {
      if (!out.empty() && out.back() != ' ' && out.back() != '(') out += ' ';
    } else {
      if (c == ')' && !out.empty() && out.back() == ' ') out.pop_back();
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

using test::TempDir;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every row of a statement as its fields' texts; null reads as "null".
std::vector<std::vector<std::string>> Fetch(Connection& c, const std::string& sql) {
  Query q(c);
  q.SetSql(sql);
  q.Open();
  std::vector<std::vector<std::string>> rows;
  for (q.First(); !q.Eof(); q.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < q.ColumnCount(); ++i) {
      const Value v = q.At(q.CurrentRow(), i);
      row.push_back(v.IsNull() ? "null" : v.AsText());
    }
    rows.push_back(row);
  }
  return rows;
}

// One table as both engines can state it: its columns' names, and each
// column described as "name kind [not null] [identity] [default X] [primary
// key]" with the kind as the program understands it.
struct Table {
  std::vector<std::string> names;
  std::vector<std::string> columns;
};

// What a database holds, by lower-case table and index names. An index reads
// "[unique ](key, key, ...)" on its table; primary keys are told with the
// columns.
struct Shape {
  std::map<std::string, Table> tables;
  std::map<std::string, std::string> indexes;
};

std::string Describe(const std::string& name, const std::string& kind, bool notNull, bool identity,
                     const std::string& defaultValue, bool primaryKey) {
  std::string d = Lower(name) + " " + kind;
  if (notNull && !primaryKey) d += " not null";
  if (identity) d += " identity";
  if (defaultValue != "null") d += " default " + defaultValue;
  if (primaryKey) d += " primary key";
  return d;
}

// The kind of a column from each engine's type name; a type the program does
// not expect is kept as it is, marked, so that it differs from anything.
std::string FileKind(const std::string& type) {
  static const std::map<std::string, std::string> kinds = {
      {"INTEGER", "integer"}, {"TEXT", "text"}, {"DATETIME", "date-time"}, {"BOOLEAN", "yes/no"}};
  const auto k = kinds.find(type);
  return k != kinds.end() ? k->second : "file type " + type;
}

std::string ServerKind(const std::string& type) {
  // smallint is the server's yes/no, bigint a whole number too wide for
  // integer (the unsigned 32-bit password number).
  static const std::map<std::string, std::string> kinds = {{"integer", "integer"},
                                                           {"bigint", "integer"},
                                                           {"text", "text"},
                                                           {"timestamp without time zone", "date-time"},
                                                           {"smallint", "yes/no"}};
  const auto k = kinds.find(type);
  return k != kinds.end() ? k->second : "server type " + type;
}

// A table's rows over the given columns, in the order of the first.
std::vector<std::string> Rows(Connection& c, const std::string& table, const std::vector<std::string>& names) {
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ",") + n;
  std::vector<std::string> rows;
  for (const auto& row : Fetch(c, "select " + list + " from " + table + " order by 1")) {
    std::string text;
    for (const auto& field : row) text += (text.empty() ? "" : " | ") + field;
    rows.push_back(text);
  }
  return rows;
}

Shape FileShape(Connection& c) {
  Shape shape;
  for (const auto& t : Fetch(c, "select name from sqlite_master where type = 'table'")) {
    const std::string table = t[0];
    Table& out = shape.tables[Lower(table)];
    // cid, name, type, notnull, dflt_value, pk
    for (const auto& col : Fetch(c, "pragma table_info(" + table + ")")) {
      out.columns.push_back(Describe(col[1], FileKind(col[2]), col[3] == "1", false, col[4], col[5] != "0"));
      out.names.push_back(Lower(col[1]));
    }
    // seq, name, unique, origin, partial
    for (const auto& index : Fetch(c, "pragma index_list(" + table + ")")) {
      if (index[3] == "pk") continue;
      std::string keys;
      // seqno, cid, name (null for an expression)
      for (const auto& key : Fetch(c, "pragma index_info(" + index[1] + ")"))
        keys += (keys.empty() ? "" : ", ") + (key[2] == "null" ? std::string("(expression)") : Lower(key[2]));
      shape.indexes[Lower(index[1])] = (index[2] == "1" ? "unique (" : "(") + keys + ")";
    }
  }
  return shape;
}

Shape ServerShape(Connection& c) {
  Shape shape;
  for (const auto& t : Fetch(c, "select table_name from information_schema.tables where table_schema = 'public'")) {
    const std::string table = t[0];
    Table& out = shape.tables[table];
    std::vector<std::string> primary;
    for (const auto& key : Fetch(c, "select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid"
                                    " and a.attnum = any(i.indkey) where i.indisprimary and i.indrelid = " +
                                        QuoteText("public." + table) + "::regclass"))
      primary.push_back(key[0]);
    for (const auto& col : Fetch(c, "select column_name, data_type, is_nullable, is_identity, column_default"
                                    " from information_schema.columns where table_schema = 'public'"
                                    " and table_name = " + QuoteText(table) + " order by ordinal_position")) {
      // A default is stated with its cast ('' ::text); the file states none.
      const std::string defaultValue = WithoutCast(col[4]);
      const bool isPrimary = std::find(primary.begin(), primary.end(), col[0]) != primary.end();
      out.columns.push_back(
          Describe(col[0], ServerKind(col[1]), col[2] == "NO", col[3] == "YES", defaultValue, isPrimary));
      out.names.push_back(col[0]);
    }
  }
  const std::string indexes =
      "select c.relname, i.indisunique::int, array_to_string(array("
      "select pg_get_indexdef(i.indexrelid, k, true) from generate_series(1, i.indnatts) k order by k), ', ')"
      " from pg_index i join pg_class c on c.oid = i.indexrelid join pg_namespace n on n.oid = c.relnamespace"
      " where n.nspname = 'public' and not i.indisprimary";
  for (const auto& index : Fetch(c, indexes)) {
    // An expression comes laid out on several lines: one line here.
    const std::string keys = OneLine(index[2]);
    shape.indexes[index[0]] = (index[1] == "1" ? "unique (" : "(") + keys + ")";
  }
  return shape;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : "; ") + item;
  return text;
}

std::vector<std::string> Names(const std::map<std::string, Table>& tables) {
  std::vector<std::string> names;
  for (const auto& [name, table] : tables) names.push_back(name);
  return names;
}

// The server's own columns, which the file's engine keeps of its own (the
// order rows were stored in).
struct ServerColumn {
  const char* table;
  const char* column;
};
constexpr ServerColumn kServerColumns[] = {
    {"orvo_record", "rowid integer identity primary key"},
    {"orvo_backuprecord", "rowid integer identity primary key"},
};

// A column or an index as each engine describes it, where they differ on
// purpose.
struct EngineDifference {
  const char* name;  // the table of a column, or the index
  const char* file;
  const char* server;
};

// The lock list's key: the file's engine numbers a lock's row of its own,
// the server from its identity.
constexpr EngineDifference kColumnDifferences[] = {
    {"orvo_lock", "lockid integer primary key", "lockid integer identity primary key"},
};

// The indexes that differ on purpose: the server's unique keys, which keep
// two PCs from storing one user or one backup record twice, and the working
// records' index that also gives the server their stored order.
constexpr EngineDifference kIndexDifferences[] = {
    {"orvo_userinfo_username", "(username)", "unique (username)"},
    {"orvo_record_station", "(station)", "(station, rowid)"},
    {"orvo_backuprecord_record", "(userid, optime, opentype)",
     "unique (lockid, userid, optime, opentype, (CASE WHEN optime = '2000-01-01 00:00:00'::timestamp without time zone "
     "THEN recordno ELSE '-1'::integer END))"},
};

TEST(BothEnginesSchemaTest, AFreshFileAndAFreshServerAgreeButForTheMarkedDifferences) {
  ORVO_SKIP_WITHOUT_SERVER();
  TempDir dir;
  auto fileDb = Connection::Open(test::MakeDatabase(dir / "fresh.mdb", kInstalledKey).string(), kInstalledKey);
  Shape file = FileShape(*fileDb);
  test::ServerDatabase db;
  auto serverDb = db.Connect();
  Shape server = ServerShape(*serverDb);

  ASSERT_FALSE(file.tables.empty());
  ASSERT_EQ(Names(server.tables), Names(file.tables));

  for (const auto& own : kServerColumns) {
    SCOPED_TRACE(own.table);
    auto& columns = server.tables[own.table].columns;
    const auto found = std::find(columns.begin(), columns.end(), own.column);
    ASSERT_NE(found, columns.end()) << "the server's " << own.column << " is not among: " << Joined(columns);
    columns.erase(found);
  }
  for (const auto& d : kColumnDifferences) {
    SCOPED_TRACE(d.name);
    for (auto [columns, column] : {std::pair{&file.tables[d.name].columns, d.file},
                                   std::pair{&server.tables[d.name].columns, d.server}}) {
      const auto found = std::find(columns->begin(), columns->end(), column);
      ASSERT_NE(found, columns->end()) << column << " is not among: " << Joined(*columns);
      columns->erase(found);
    }
  }
  for (const auto& [name, table] : file.tables) {
    SCOPED_TRACE(name);
    EXPECT_EQ(server.tables[name].columns, table.columns);
    EXPECT_EQ(Rows(*serverDb, name, table.names), Rows(*fileDb, name, table.names));
  }

  for (const auto& d : kIndexDifferences) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(file.indexes[d.name], d.file);
    EXPECT_EQ(server.indexes[d.name], d.server);
    file.indexes.erase(d.name);
    server.indexes.erase(d.name);
  }
  EXPECT_EQ(server.indexes, file.indexes);
  // The lookup tables are filled on both, not merely equally empty.
  EXPECT_EQ(Rows(*serverDb, "orvo_usertype", {"typeid"}).size(), 15u);
}

}  // namespace
}  // namespace orvo::db
