/*
 * Finds the shape of an SQL text without parsing it. Words scans forward, stepping over quoted
 * texts, bracketed names, comments and numbers, and counts parentheses so that only words at depth
 * zero are returned. WithoutOrdering follows those words to cut the outermost order by clause, and
 * FirstStatement asks the same scanner where the first statement ends.
 */
#include "db/Ordering.h"

#include <cctype>
#include <optional>

namespace orvo::db {

namespace {

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// lower must already be lowercase; only word is folded, so "ORDER" matches "order".
bool SameWord(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(word[i])) != lower[i]) return false;
  return true;
}

// Walks the statement's words that stand outside parentheses, quotes and
// comments, each with its position.
class Words {
 public:
  explicit Words(std::string_view sql) : sql_(sql) {}

  struct Word {
    std::string_view text;
    std::size_t begin;
  };

  // Where the statement ends: the first semicolon outside quotes and
  // comments, or the end of the text. Words are not told meanwhile.
  std::size_t StatementEnd() {
    while (pos_ < sql_.size()) {
      // This check comes before Next, which with StopAtSemicolon returns at a semicolon without
      // moving past it, so this loop always sees it, even inside parentheses.
      if (sql_[pos_] == ';') return pos_;
      Next();
    }
    return sql_.size();
  }

  std::optional<Word> Next() {
    while (pos_ < sql_.size()) {
      const char c = sql_[pos_];
      if (c == ';' && stopAtSemicolon_) return std::nullopt;
      if (c == '\'' || c == '"' || c == '`') {
        SkipQuoted(c);
      } else if (c == '[') {
        SkipPast(']', pos_ + 1);
      } else if (c == '-' && At(pos_ + 1) == '-') {
        SkipPast('\n', pos_ + 2);
      } else if (c == '/' && At(pos_ + 1) == '*') {
        const auto end = sql_.find("*/", pos_ + 2);
        pos_ = end == std::string_view::npos ? sql_.size() : end + 2;
      } else if (c == '(') {
        ++depth_;
        ++pos_;
      } else if (c == ')') {
        if (depth_ > 0) --depth_;
        ++pos_;
      } else if (IsWordStart(c)) {
        const std::size_t begin = pos_;
        while (pos_ < sql_.size() && IsWordChar(sql_[pos_])) ++pos_;
        // A word inside parentheses is consumed but not returned, so "over (order by x)" is left
        // alone.
        if (depth_ == 0) return Word{sql_.substr(begin, pos_ - begin), begin};
      } else if (IsWordChar(c)) {
        while (pos_ < sql_.size() && IsWordChar(sql_[pos_])) ++pos_;  // a number
      } else {
        ++pos_;
      }
    }
    return std::nullopt;
  }

 private:
  char At(std::size_t i) const { return i < sql_.size() ? sql_[i] : '\0'; }

  // A doubled quote inside stands for the quote itself.
  void SkipQuoted(char quote) {
    ++pos_;
    while (pos_ < sql_.size()) {
      // In 'it''s' the doubled quote is stepped over in one move of two, and only a lone quote
      // ends the text; an unclosed quote runs to the end.
      if (sql_[pos_] == quote && At(pos_ + 1) != quote) {
        ++pos_;
        return;
      }
      pos_ += sql_[pos_] == quote ? 2 : 1;
    }
  }

  void SkipPast(char end, std::size_t from) {
    const auto at = sql_.find(end, from);
    pos_ = at == std::string_view::npos ? sql_.size() : at + 1;
  }

  std::string_view sql_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool stopAtSemicolon_ = false;

 public:
  void StopAtSemicolon() { stopAtSemicolon_ = true; }
};

}  // namespace

std::string WithoutOrdering(std::string_view statement) {
  Words words(statement);
  std::size_t orderWord = 0;
  bool afterOrder = false;
  std::optional<std::size_t> clause;  // where "order by" begins
  // afterOrder tells whether the previous outermost word was "order", and orderWord where it
  // began, so the cut keeps the blank before it.
  while (const auto word = words.Next()) {
    if (clause) {
      // Example: "select a from t order by a limit 5" becomes "select a from t limit 5"; the words
      // between are passed over.
      if (SameWord(word->text, "limit"))
        return std::string(statement.substr(0, *clause)) + std::string(statement.substr(word->begin));
      continue;
    }
    if (afterOrder && SameWord(word->text, "by")) {
      clause = orderWord;
      continue;
    }
    afterOrder = SameWord(word->text, "order");
    orderWord = word->begin;
  }
  return std::string(clause ? statement.substr(0, *clause) : statement);
}

std::string_view FirstStatement(std::string_view sql) {
  Words words(sql);
  // Without this, Next would step over semicolons between words and StatementEnd could miss them.
  words.StopAtSemicolon();
  return sql.substr(0, words.StatementEnd());
}

}  // namespace orvo::db
