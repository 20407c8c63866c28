/*
 * Keeps the last error text in one function-local static string, built on first use and shared by
 * every caller.
 */
#include "devlink/Boundary.h"

namespace orvo::devlink {
namespace {

std::string& Text() {
  static std::string text;
  return text;
}

}  // namespace

const std::string& LastError() { return Text(); }
void ClearLastError() { Text().clear(); }
void SetLastError(std::string text) { Text() = std::move(text); }

}  // namespace orvo::devlink
