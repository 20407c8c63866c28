#pragma once
// Test helper: reading the protocol log a download wrote, to see how long
// each reply took after its request.

#include <filesystem>
#include <string_view>
#include <vector>

namespace orvo::test {

// For each request of `command` (as the log names it: "ReadRecord") the
// milliseconds from its "sent" line to the "reply" line after it, by the
// lines' time stamps. A request without a reply line counts nothing.
std::vector<int> ReplyMilliseconds(const std::filesystem::path& log, std::string_view command);

}  // namespace orvo::test
