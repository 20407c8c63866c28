/*
 * Reads the schema text from SchemaDir()/schema.sql and builds database files from it;
 * InstallDatabase puts one, under the installed name and key, into a program folder.
 */
#include "tests/support/TestDatabase.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "db/CreateDatabase.h"

namespace orvo::test {

std::string SchemaSql() {
  const fs::path path = SchemaDir() / "schema.sql";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  // Read as binary so every byte reaches CreateDatabase unchanged.
  text << in.rdbuf();
  return text.str();
}

fs::path MakeDatabase(const fs::path& file, const std::string& key) {
  db::CreateDatabase(file.string(), key, SchemaSql());
  return file;
}

fs::path InstallDatabase(const ProgramFolder& folder) {
  return MakeDatabase(folder / db::kInstalledFileName, db::kInstalledKey);
}

}  // namespace orvo::test
