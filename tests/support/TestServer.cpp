/*
 * Gives each test its own PostgreSQL database on the server named by ORVO_TEST_SERVER. The
 * constructor creates it over an admin connection, then appends its dbname to the admin text so
 * later connections reach it. Unless an empty database is asked for, it loads the server schema in
 * one committed transaction. The destructor force-drops it. Names are made unique from the process
 * id and a counter, so test programs running at the same time do not collide.
 */
#include "tests/support/TestServer.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/ProgramFolder.h"

namespace orvo::test {

namespace {

std::string AdminText() {
  const char* text = std::getenv("ORVO_TEST_SERVER");
  // An unset variable gives an empty text, which HaveTestServer reads as no server.
  return text ? text : "";
}

std::unique_ptr<db::Connection> Admin() {
  return db::Connection::OpenServer(AdminText(), nullptr, "orvo tests");
}

}  // namespace

bool HaveTestServer() { return !AdminText().empty(); }

std::string ServerSchemaSql() {
  const fs::path path = SchemaDir() / "schema-server.sql";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ServerDatabase::ServerDatabase(bool withSchema) {
  static std::atomic<int> next{1};
  // Process id plus a counter shared by every instance in the process; the third database of
  // process 4711 is orvo_test_4711_3.
  name_ = "orvo_test_" + std::to_string(getpid()) + "_" + std::to_string(next++);
  // template0 is PostgreSQL's untouched template, so nothing added to the server's default
  // template reaches the test database.
  Admin()->Execute("create database " + name_ + " template template0 encoding 'UTF8'");
  // A later key of a connection text wins over an earlier one.
  text_ = AdminText() + " dbname=" + name_;
  if (withSchema) {
    auto c = Connect();
    db::Transaction t(*c);
    // The whole schema is committed as one unit, so other connections see it complete.
    c->Execute(ServerSchemaSql());
    t.Commit();
  }
}

ServerDatabase::~ServerDatabase() {
  try {
    // "with (force)" ends sessions still connected to the database, which would otherwise block
    // the drop.
    Admin()->Execute("drop database if exists " + name_ + " with (force)");
  } catch (...) {
    // The server may be gone already; its folder goes with it.
  }
}

std::unique_ptr<db::Connection> ServerDatabase::Connect() const {
  return db::Connection::OpenServer(text_, nullptr, "orvo tests");
}

std::string ServerDatabase::UserWithPassword(const std::string& password) const {
  static std::atomic<int> next{1};
  // Derived from the database name with its own counter, so users of different databases and calls
  // never share a name.
  const std::string name = name_ + "_user_" + std::to_string(next++);
  Connect()->Execute("create role " + name + " login password " + db::QuoteText(password) +
                     " in role orvo_password; grant all on all tables in schema public to " + name +
                     "; grant all on all sequences in schema public to " + name);
  return name;
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::File ? "File" : "Server";
}

}  // namespace orvo::test
