#pragma once
// The schemas as they were when orvo-mkdb was built: data/schema.sql, the
// local file's, and data/schema-server.sql, a database server's.

#include <string_view>

namespace orvo::mkdb {

std::string_view InstalledSchema();
std::string_view ServerSchema();

}  // namespace orvo::mkdb
