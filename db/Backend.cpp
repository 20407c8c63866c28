/*
 * Text helpers the engines share, shaping a statement so it can be wrapped in a count and named in
 * error messages.
 */
#include "db/Backend.h"

#include <cctype>

namespace orvo::db {

std::string WithoutEnd(std::string_view statement) {
  // Semicolons and blanks in any mix are stripped, so "select 1 ;\n" becomes "select 1".
  while (!statement.empty() &&
         (statement.back() == ';' || std::isspace(static_cast<unsigned char>(statement.back()))))
    statement.remove_suffix(1);
  return std::string(statement);
}

std::string StatementMessage(std::string_view text, std::string_view sql) {
  std::string message(text);
  message.append(" in statement: ").append(sql);
  return message;
}

std::string CountStatement(const std::string& statement) {
  return "select count(*) from (\n" + statement + "\n) as counted";
}

}  // namespace orvo::db
