/*
 * Builds JSON text by plain string concatenation. JsonString quotes and escapes one string. Each
 * JsonObject::Add appends one "key":value member to members_, and Key writes the separating comma
 * and the quoted key. A list member embeds the Text of each item object. Members keep the order of
 * the calls, and a key added twice appears twice.
 */
#include "tools/cli/Json.h"

#include <cstdio>

namespace orvo::cli {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;  // UTF-8 passes as it is
        }
    }
  }
  return out + "\"";
}

void JsonObject::Key(const std::string& key) {
  // Only the first member goes without a leading comma, so an object with no members renders as
  // {}.
  if (!members_.empty()) members_ += ",";
  members_ += JsonString(key) + ":";
}

JsonObject& JsonObject::Add(const std::string& key, const std::string& value) {
  Key(key);
  members_ += JsonString(value);
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, std::int64_t value) {
  Key(key);
  members_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, bool value) {
  Key(key);
  members_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, std::nullptr_t) {
  Key(key);
  members_ += "null";
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const std::vector<JsonObject>& items) {
  Key(key);
  members_ += "[";
  // Items are joined by commas; an empty vector gives [].
  for (std::size_t i = 0; i < items.size(); ++i) members_ += (i ? "," : "") + items[i].Text();
  members_ += "]";
  return *this;
}

}  // namespace orvo::cli
