#pragma once
// Making the installed database: a new key-protected file with the tables
// and lookup rows of the file's schema (made from data/schema.sql.in).

#include <string>

namespace orvo::db {

// The installed database's file name beside the program, and its key: the
// default of the settings that hold the key (Orvo.ini [db] password,
// Print.ini [info] password).
inline constexpr const char* kInstalledFileName = "Orvo_Data.mdb";
inline constexpr const char* kInstalledKey = "qorvex517";

// Creates path keyed with key and runs schemaSql in one transaction. Throws
// Error when the file exists or a statement fails; a failed creation leaves
// no file behind.
void CreateDatabase(const std::string& path, const std::string& key, const std::string& schemaSql);

// Removes the journals the engine keeps beside the database file at path
// (its rollback journal, its write-ahead journal and that journal's index):
// a journal left there belongs to that file, and would be played into
// another file put in its place.
void RemoveJournals(const std::string& path);

}  // namespace orvo::db
