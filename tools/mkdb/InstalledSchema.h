#pragma once
// The schemas as they were when orvo-mkdb was built, both made from
// data/schema.sql.in: the local file's and a database server's.

#include <string_view>

namespace orvo::mkdb {

std::string_view InstalledSchema();
std::string_view ServerSchema();

}  // namespace orvo::mkdb
