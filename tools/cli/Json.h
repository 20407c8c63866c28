#pragma once
// One JSON object, written in the order its members were added; a member
// may be a list of objects.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::cli {

class JsonObject {
 public:
  JsonObject& Add(const std::string& key, const std::string& value);
  JsonObject& Add(const std::string& key, const char* value) { return Add(key, std::string(value)); }
  JsonObject& Add(const std::string& key, std::int64_t value);
  JsonObject& Add(const std::string& key, int value) { return Add(key, static_cast<std::int64_t>(value)); }
  JsonObject& Add(const std::string& key, bool value);
  JsonObject& Add(const std::string& key, std::nullptr_t);
  JsonObject& Add(const std::string& key, const std::vector<JsonObject>& items);

  std::string Text() const { return "{" + members_ + "}"; }

 private:
  void Key(const std::string& key);
  std::string members_;
};

// The text as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace orvo::cli
