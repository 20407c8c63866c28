#include "db/Database.h"

namespace orvo::db {

// Inside single quotes the engine knows only one special character, the
// quote itself, written twice; so this is complete for any text.
std::string QuoteText(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  for (const char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  quoted += '\'';
  return quoted;
}

}  // namespace orvo::db
