/*
 * Creates a keyed file and runs the schema in one transaction; on failure it deletes the file and
 * its journals.
 */
#include "db/CreateDatabase.h"

#include <filesystem>

#include "db/Database.h"

namespace orvo::db {

void CreateDatabase(const std::string& path, const std::string& key, const std::string& schemaSql) {
  auto connection = Connection::Create(path, key);
  try {
    Transaction transaction(*connection);
    connection->Execute(schemaSql);
    transaction.Commit();
  } catch (...) {
    // The transaction has already rolled back on leaving the try; the connection is destroyed
    // before the file is removed.
    connection.reset();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    RemoveJournals(path);
    throw;
  }
}

void RemoveJournals(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
}

}  // namespace orvo::db
