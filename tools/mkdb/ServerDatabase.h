#pragma once
// A site's database on a server: its schema made, and a site's database file
// moved onto it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"

namespace orvo::mkdb {

// The program's tables on the server (in its search path): none of them,
// all of them, or only some.
enum class SchemaState { Missing, Complete, Partial };
SchemaState FindSchema(db::Connection& server);

// Runs schema (the tables and lookup rows) in one transaction.
void CreateServerSchema(db::Connection& server, std::string_view schema);

struct CopiedTable {
  std::string table;
  std::int64_t rows = 0;      // rows on the server afterwards, equal to the expected count
  std::int64_t repeated = 0;  // backup rows left out: the same record a second time
};

// Copies every table of the file onto the server in one transaction: the
// schema is made first when the server has none; the locks, users, records,
// backup and periods must be empty on the server; the lookup tables take
// the file's rows. The locks keep their ids, which the records carry; a
// file of the version before named locks has none, its records carry lock
// 0, and the program's first start on the server makes the site's first
// lock and gives them to it. Working records without a station (a file made before
// PCs could share a server, or one that never named its PC) become
// station's. Each table's count on the server is checked against the
// file's (the backup's against its distinct records, which is all a server
// keeps); any difference, or any row the server refuses, rolls everything
// back. Throws std::runtime_error saying what is wrong.
std::vector<CopiedTable> CopyToServer(db::Connection& file, db::Connection& server, std::string_view schema,
                                      const std::string& station);

}  // namespace orvo::mkdb
