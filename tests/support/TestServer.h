#pragma once
// Test helper: the PostgreSQL server that scripts/test.sh starts for the
// tests (a private cluster in a temporary folder) and hands over in the
// environment variable ORVO_TEST_SERVER, a libpq key=value connection text
// of a user that may create databases. Every test that needs it gets a
// database of its own, dropped again when the test ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/Database.h"

namespace orvo::test {

// Whether a server was handed over.
bool HaveTestServer();

// Skips the test, saying why, when no server was handed over.
#define ORVO_SKIP_WITHOUT_SERVER()                                                                   \
  if (!::orvo::test::HaveTestServer())                                                               \
  GTEST_SKIP() << "no database server: ORVO_TEST_SERVER is not set (scripts/test.sh starts one and " \
                  "sets it)"

// The text of the server's schema (SchemaDir()/schema-server.sql).
std::string ServerSchemaSql();

// A new database on the test server, with the server schema and lookup rows
// unless asked for an empty one; dropped with everything in it when the
// object goes.
class ServerDatabase {
 public:
  explicit ServerDatabase(bool withSchema = true);
  ~ServerDatabase();
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;

  // The connection text of this database.
  const std::string& Text() const { return text_; }
  std::unique_ptr<db::Connection> Connect() const;
  // A new user of the server who must give password (the server asks
  // members of orvo_password for theirs), with every right on this
  // database's tables; returns its name.
  std::string UserWithPassword(const std::string& password) const;

 private:
  std::string name_;
  std::string text_;
};

// The engines that store tests run on.
enum class Engine { File, Server };
std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

}  // namespace orvo::test
