#pragma once
// Counting a list's rows need not sort them: without its ordering a
// statement's count is the same, and the engine can often count it far more
// cheaply (it merges a plain subquery into the count).

#include <string>
#include <string_view>

namespace orvo::db {

// The statement without its outermost "order by" clause (up to a following
// "limit", or the end). Clauses inside parentheses, quotes or comments stay.
// A statement without one comes back unchanged.
std::string WithoutOrdering(std::string_view statement);

// The first statement of sql: the text before its first semicolon that
// stands outside quotes and comments (all of sql when there is none).
std::string_view FirstStatement(std::string_view sql);

}  // namespace orvo::db
