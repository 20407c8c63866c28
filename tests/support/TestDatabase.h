#pragma once
// Test helper: the installed database in a test's program folder.

#include <filesystem>
#include <string>

#include "tests/support/ProgramFolder.h"

namespace orvo::test {

// The text of the file's schema (SchemaDir()/schema.sql).
std::string SchemaSql();

// Creates a database file with the installed schema and lookup rows, keyed
// with key; returns its path. Throws when the file exists.
fs::path MakeDatabase(const fs::path& file, const std::string& key);

// Creates Orvo_Data.mdb with the installed key in the program folder, as an
// installation does; returns its path.
fs::path InstallDatabase(const ProgramFolder& folder);

}  // namespace orvo::test
