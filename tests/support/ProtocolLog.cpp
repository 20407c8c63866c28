/*
 * Pairs each logged request with the reply that follows it and returns the gaps in milliseconds.
 * Parse pulls the time of day, the direction and the command out of each fixed-layout line.
 */
#include "tests/support/ProtocolLog.h"

#include <fstream>
#include <optional>
#include <string>

namespace orvo::test {
namespace {

// "2024-05-01 12:00:00.123 sent  ReadRecord ...": the time of day in ms,
// the direction and the command.
struct LogLine {
  int ms = 0;
  std::string direction;
  std::string command;
};

std::optional<LogLine> Parse(const std::string& line) {
  constexpr std::size_t kTimeEnd = 23;
  // Characters 11 to 22 hold hh:mm:ss.mmm. A line shorter than 30 characters, or without ':' at 13
  // and '.' at 19, is skipped.
  if (line.size() < kTimeEnd + 7 || line[13] != ':' || line[19] != '.') return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t length) { return std::stoi(line.substr(at, length)); };
  LogLine l;
  // For 12:00:00.123 this gives ((12*60+0)*60+0)*1000+123 = 43200123.
  l.ms = ((number(11, 2) * 60 + number(14, 2)) * 60 + number(17, 2)) * 1000 + number(20, 3);
  l.direction = line.substr(kTimeEnd + 1, 5);
  const std::size_t start = line.find_first_not_of(' ', kTimeEnd + 6);
  const std::size_t end = line.find(' ', start);
  if (start == std::string::npos) return std::nullopt;
  l.command = line.substr(start, end - start);
  return l;
}

}  // namespace

std::vector<int> ReplyMilliseconds(const std::filesystem::path& log, std::string_view command) {
  std::ifstream in(log);
  std::vector<int> times;
  int sent = -1;  // the time of the request waiting for its reply
  for (std::string line; std::getline(in, line);) {
    const auto l = Parse(line);
    if (!l || l->command != command) continue;
    if (l->direction == "sent ") {
      // A later sent line replaces an earlier one that has no reply yet, so an unanswered request
      // adds nothing.
      sent = l->ms;
    } else if (l->direction == "reply" && sent >= 0) {
      // Sent at 43200123 and replied at 43200456 gives 333.
      times.push_back(l->ms - sent);
      sent = -1;
    }
  }
  return times;
}

}  // namespace orvo::test
