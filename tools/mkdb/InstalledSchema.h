#pragma once
// The text of data/schema.sql as it was when orvo-mkdb was built.

#include <string_view>

namespace orvo::mkdb {

std::string_view InstalledSchema();

}  // namespace orvo::mkdb
