// Queries: SQL text, opening and closing, rows fetched as they are asked for,
// columns by name in any case, the current row, watchers, errors.

#include <gtest/gtest.h>

#include <limits>

#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "db/Ordering.h"
#include "tests/support/ProgramFolder.h"

namespace orvo::db {
namespace {

using test::TempDir;

constexpr const char* kKey = "k";

// A tiny table with a column of every declared kind.
constexpr const char* kSchema = R"(
create table people (id INTEGER, name TEXT, seen DATETIME, present BOOLEAN, weight REAL);
insert into people values (1, 'Ann', '2011-03-05 14:07:09', 1, 61.5);
insert into people values (2, 'Bob', '2012-01-01 00:00:00', 0, 80);
insert into people values (3, null, null, null, null);
)";

// A statement of n numbered rows without a table.
std::string Numbers(std::int64_t n) {
  return "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
         std::to_string(n) + ") select i from n";
}

class QueryTest : public ::testing::Test {
 protected:
  QueryTest() {
    const auto file = (dir_ / "q.mdb").string();
    CreateDatabase(file, kKey, kSchema);
    connection_ = Connection::Open(file, kKey);
  }
  std::unique_ptr<Query> OpenQuery(const std::string& sql) {
    auto q = std::make_unique<Query>(*connection_);
    q->SetSql(sql);
    q->Open();
    return q;
  }
  TempDir dir_;
  std::unique_ptr<Connection> connection_;
};

TEST_F(QueryTest, KeepsItsSqlText) {
  Query q(*connection_);
  EXPECT_EQ(q.FirstLine(), "");
  q.SetSql("select * from people");
  EXPECT_EQ(q.SqlLines(), std::vector<std::string>{"select * from people"});
  EXPECT_EQ(q.FirstLine(), "select * from people");
  q.Open();
  EXPECT_TRUE(q.IsOpen());
  q.SetSql("select id from people");  // new text: the old rows are gone
  EXPECT_FALSE(q.IsOpen());
  EXPECT_EQ(q.FirstLine(), "select id from people");
  q.ClearSql();
  EXPECT_TRUE(q.SqlLines().empty());
  EXPECT_THROW(q.Open(), Error);
}

TEST_F(QueryTest, ReadsColumnsAndKindsAndValues) {
  Query q(*connection_);
  q.SetSql("select id, name, seen, present, weight, max(id) over_all from people group by id order by id");
  q.Open();
  ASSERT_EQ(q.RowCount(), 3);
  ASSERT_EQ(q.ColumnCount(), 6);
  EXPECT_EQ(q.ColumnName(1), "name");
  EXPECT_EQ(q.ColumnName(5), "over_all");
  const ColumnKind kinds[] = {ColumnKind::Integer,  ColumnKind::Text, ColumnKind::DateTime,
                              ColumnKind::Boolean, ColumnKind::Real, ColumnKind::Unknown};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(q.Kind(c), kinds[c]) << c;

  EXPECT_EQ(q.At(0, 0), Value(std::int64_t{1}));
  EXPECT_EQ(q.At(0, 1), Value(std::string("Ann")));
  EXPECT_EQ(q.At(0, 2).AsText(), "2011-03-05 14:07:09");
  EXPECT_EQ(q.At(0, 3).AsInteger(), 1);
  EXPECT_EQ(q.At(0, 4), Value(61.5));
  EXPECT_EQ(q.At(1, 4).AsReal(), 80.0);  // REAL column: stored as a real
  for (int c = 1; c < 5; ++c) EXPECT_TRUE(q.At(2, c).IsNull()) << c;
  EXPECT_EQ(q.At(2, 1).AsText(), "");
  EXPECT_EQ(q.At(2, 0).AsInteger(), 3);
}

TEST_F(QueryTest, FindsColumnsWithoutRegardToCase) {
  auto q = OpenQuery("select id as userId, name as realName from people order by id");
  const struct {
    const char* name;
    int column;
  } cases[] = {{"userId", 0}, {"userid", 0}, {"USERID", 0}, {"realname", 1}, {"RealName", 1},
               {"user", -1},  {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(q->FindColumn(c.name), c.column) << c.name;
  EXPECT_EQ(q->Field("REALNAME").AsText(), "Ann");
  try {
    q->Field("realnam");
    ADD_FAILURE() << "found";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("realnam"), std::string::npos) << e.what();
  }
}

// Every kind of value survives the compact row store, in rows of several
// blocks: texts that repeat (kept once per column), texts that never repeat
// (more than a column's dictionary holds), date-time texts (kept as numbers)
// and texts that only look like them.
TEST_F(QueryTest, ValuesComeBackExactlyAcrossManyRows) {
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t kRows = 10000;
  auto held = OpenQuery(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kRows) +
      ") select i, -i, case i % 3 when 0 then null when 1 then " + std::to_string(kMin) + " else " +
      std::to_string(kMax) + " end, i / 4.0, 'name ' || (i % 7), 'unique text number ' || i, "
      "case when i % 5 = 0 then '' else '中文' end, x'00ff41', "
      "datetime('2010-01-01 00:00:00', '+' || i || ' minutes'), "
      "case i % 3 when 0 then '2011-03-05T14:07:09' when 1 then '2011-03-05 14:07:0x' "
      "else '0000-00-00 00:00:00' end from n");
  Query& rows = *held;
  ASSERT_EQ(rows.RowCount(), kRows);
  const char* lookalikes[] = {"2011-03-05T14:07:09", "2011-03-05 14:07:0x", "0000-00-00 00:00:00"};
  for (std::int64_t r = 0; r < kRows; ++r) {
    const std::int64_t i = r + 1;
    ASSERT_EQ(rows.At(r, 0).AsInteger(), i);
    ASSERT_EQ(rows.At(r, 1).AsInteger(), -i);
    const Value big = rows.At(r, 2);
    if (i % 3 == 0)
      ASSERT_TRUE(big.IsNull());
    else
      ASSERT_EQ(big.AsInteger(), i % 3 == 1 ? kMin : kMax);
    ASSERT_EQ(rows.At(r, 3), Value(static_cast<double>(i) / 4.0));
    ASSERT_EQ(rows.At(r, 4).AsText(), "name " + std::to_string(i % 7));
    ASSERT_EQ(rows.At(r, 5).AsText(), "unique text number " + std::to_string(i));
    ASSERT_EQ(rows.At(r, 6).AsText(), i % 5 == 0 ? "" : "中文");
    ASSERT_EQ(rows.At(r, 7).AsText(), std::string("\0\xff" "A", 3));
    const std::int64_t minutes = i % (24 * 60);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:00", static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
    ASSERT_EQ(rows.At(r, 8).AsText().substr(11), time) << i;
    ASSERT_EQ(rows.At(r, 9).AsText(), lookalikes[i % 3]) << i;
  }
  EXPECT_EQ(rows.At(0, 8).AsText(), "2010-01-01 00:01:00");
}

TEST_F(QueryTest, FetchesRowsOnlyAsTheyAreAskedFor) {
  auto q = OpenQuery(Numbers(1000000));
  // Opening fetches the first step of rows only, and counts nothing.
  EXPECT_LE(q->FetchedRowCount(), 256);
  EXPECT_EQ(q->KnownRowCount(), std::nullopt);
  EXPECT_TRUE(q->HasRows());
  EXPECT_EQ(q->RowCount(), 1000000);
  EXPECT_LE(q->FetchedRowCount(), 256);
  EXPECT_EQ(q->At(9, 0).AsInteger(), 10);
  EXPECT_GE(q->FetchedRowCount(), 10);
  EXPECT_LE(q->FetchedRowCount(), 1000);
  EXPECT_EQ(q->At(2, 0).AsInteger(), 3);  // rows already held are read again
  EXPECT_EQ(q->At(999999, 0).AsInteger(), 1000000);
  EXPECT_EQ(q->FetchedRowCount(), 1000000);
}

// A reader that walks to the end asks row by row, and nothing is counted:
// the end is where the engine's rows end.
TEST_F(QueryTest, HasRowFetchesAsFarAsTheRowWithoutCounting) {
  auto q = OpenQuery(Numbers(1000));
  EXPECT_TRUE(q->HasRow(600));
  EXPECT_EQ(q->KnownRowCount(), std::nullopt);
  EXPECT_LE(q->FetchedRowCount(), 768);
  EXPECT_FALSE(q->HasRow(1000));
  EXPECT_EQ(q->KnownRowCount(), 1000);  // known now that the rows ended
  EXPECT_TRUE(q->HasRow(999));
  EXPECT_FALSE(q->HasRow(-1));
  q->Close();
  EXPECT_FALSE(q->HasRow(0));
}

TEST_F(QueryTest, AListGrowsByTheRowsAppendedWithoutCountingAgain) {
  auto q = OpenQuery("select id, name from people where id < 3 order by id");
  std::vector<Query::Change> changes;
  q->AddChangeWatcher([&](Query::Change c) { changes.push_back(c); });
  connection_->Execute("insert into people(id, name) values (4, 'Di'), (5, 'Ed')");
  q->AppendRows("select id, name from people where id >= 4 order by id");
  EXPECT_EQ(q->RowCount(), 4);
  EXPECT_EQ(q->At(3, 1).AsText(), "Ed");
  EXPECT_EQ(q->At(1, 1).AsText(), "Bob");  // the list's own rows first
  EXPECT_EQ(changes, std::vector<Query::Change>{Query::Change::RowsAppended});
  EXPECT_EQ(q->FirstLine(), "select id, name from people where id < 3 order by id");

  q->AppendRows("select id, name from people where id > 99");  // nothing to add: nothing told
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_THROW(q->AppendRows("select id from people"), Error);  // other columns
  EXPECT_THROW(q->AppendRows("select id, name from people; delete from people"), Error);
  EXPECT_EQ(OpenQuery("select count(*) from people")->At(0, 0).AsInteger(), 5);

  // An empty list that grows gets its first row as the current one.
  auto empty = OpenQuery("select id, name from people where id > 99");
  EXPECT_TRUE(empty->Eof());
  empty->AppendRows("select id, name from people where id = 5");
  EXPECT_EQ(empty->CurrentRow(), 0);
  EXPECT_EQ(empty->Field("name").AsText(), "Ed");
}

TEST_F(QueryTest, AcceptsAClosingSemicolonAndComment) {
  for (const char* sql : {"select id from people;", "select id from people -- every one",
                          "select id from people; -- every one\n ;"}) {
    auto q = OpenQuery(sql);
    EXPECT_EQ(q->RowCount(), 3) << sql;
  }
}

TEST_F(QueryTest, ARejectedStatementLeavesTheQueryClosedAndRunsNothing) {
  const char* statements[] = {
      "select * from nosuch",
      "selct id from people",
      "select nosuch from people",
      "delete from people",                       // returns no rows: not a list
      "select id from people; delete from people",  // a second statement
  };
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    Query q(*connection_);
    q.SetSql("select id from people");
    q.Open();
    q.SetSql(sql);
    try {
      q.Open();
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(sql), std::string::npos) << e.what();
    }
    EXPECT_FALSE(q.IsOpen());
    EXPECT_EQ(q.RowCount(), 0);
    EXPECT_EQ(q.FirstLine(), sql);
  }
  EXPECT_EQ(OpenQuery("select * from people")->RowCount(), 3);
}

TEST_F(QueryTest, AClosedQueryRefusesRowWork) {
  Query q(*connection_);
  q.SetSql("select id from people");
  EXPECT_THROW(q.At(0, 0), Error);
  EXPECT_THROW(q.Field("id"), Error);
  EXPECT_THROW(q.Next(), Error);
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.CurrentRow(), -1);
  q.Open();
  EXPECT_THROW(q.At(3, 0), Error);
  EXPECT_THROW(q.At(0, 1), Error);
  EXPECT_THROW(q.At(-1, 0), Error);
}

TEST_F(QueryTest, MovesTheCurrentRow) {
  auto q = OpenQuery("select id from people order by id");
  EXPECT_EQ(q->CurrentRow(), 0);
  EXPECT_FALSE(q->Eof());
  std::vector<std::int64_t> seen;
  for (q->First(); !q->Eof(); q->Next()) seen.push_back(q->Field("id").AsInteger());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(q->CurrentRow(), 2);  // Next from the last row stays on it
  EXPECT_EQ(q->Field("id").AsInteger(), 3);
  q->First();
  EXPECT_FALSE(q->Eof());
  q->Last();
  EXPECT_EQ(q->CurrentRow(), 2);
  EXPECT_FALSE(q->Eof());
  q->SetCurrentRow(99);
  EXPECT_EQ(q->CurrentRow(), 2);
  q->SetCurrentRow(-5);
  EXPECT_EQ(q->CurrentRow(), 0);

  auto empty = OpenQuery("select id from people where id > 10");
  EXPECT_EQ(empty->RowCount(), 0);
  EXPECT_EQ(empty->CurrentRow(), -1);
  EXPECT_TRUE(empty->Eof());
  empty->First();
  EXPECT_TRUE(empty->Eof());
  EXPECT_TRUE(empty->Field("id").IsNull());
}

TEST_F(QueryTest, TellsWatchersWhatChanged) {
  using Change = Query::Change;
  Query q(*connection_);
  std::vector<Change> changes;
  int plain = 0;
  const int id = q.AddChangeWatcher([&](Change c) { changes.push_back(c); });
  const int plainId = q.AddWatcher([&] { ++plain; });

  q.SetSql("select id from people order by id");
  q.Open();
  EXPECT_EQ(changes, std::vector<Change>{Change::Opened});
  q.Next();
  q.Last();
  q.Next();  // already on the last row: nothing moved
  EXPECT_EQ(changes, (std::vector<Change>{Change::Opened, Change::RowMoved, Change::RowMoved}));

  changes.clear();
  q.Open();  // again, while open
  EXPECT_EQ(changes, (std::vector<Change>{Change::Closing, Change::Closed, Change::Opened}));
  EXPECT_EQ(plain, 6);

  changes.clear();
  q.RemoveWatcher(plainId);
  q.Close();
  q.Close();
  EXPECT_EQ(changes, (std::vector<Change>{Change::Closing, Change::Closed}));
  EXPECT_EQ(plain, 6);

  // The rows are still there while watchers hear Closing.
  q.Open();
  std::int64_t rowsWhileClosing = -1;
  q.AddChangeWatcher([&](Change c) {
    if (c == Change::Closing) rowsWhileClosing = q.RowCount();
  });
  q.Close();
  EXPECT_EQ(rowsWhileClosing, 3);
  q.RemoveWatcher(id);
}

// The record window empties its table while its grid still shows the old
// list; rows not fetched by then read as null instead of failing.
TEST_F(QueryTest, RowsThatVanishedBeforeTheyWereFetchedReadAsNull) {
  connection_->Execute(
      "insert into people(id) with recursive n(i) as (select 4 union all select i + 1 from n "
      "where i < 2000) select i from n");
  auto q = OpenQuery("select id from people");
  ASSERT_EQ(q->RowCount(), 2000);
  EXPECT_EQ(q->At(0, 0).AsInteger(), 1);
  connection_->Execute("delete from people");
  EXPECT_TRUE(q->At(1999, 0).IsNull());
}

// An error in a row not yet fetched reaches the caller that asks for it;
// the rows held stay right and the rest read as null, never as rows read
// over again from the start.
TEST_F(QueryTest, AnErrorInALaterRowLeavesTheRowsHeld) {
  const std::string sql =
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
      "select case when i = 600 then abs(-9223372036854775807 - 1) else i end from n";
  auto q = OpenQuery(sql);
  ASSERT_EQ(q->RowCount(), 1000);
  EXPECT_EQ(q->At(10, 0).AsInteger(), 11);
  try {
    q->At(700, 0);
    ADD_FAILURE() << "read";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("integer overflow"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(q->At(900, 0).IsNull());
  EXPECT_EQ(q->At(10, 0).AsInteger(), 11);
  EXPECT_EQ(q->At(598, 0).AsInteger(), 599);
}

// Deleting a user runs a transaction while the user list is open and not
// fully fetched: committed or rolled back, the list reads on.
TEST_F(QueryTest, ReadingGoesOnAcrossTransactions) {
  connection_->Execute("delete from people; insert into people(id) " + Numbers(5000));
  auto q = OpenQuery("select id from people");
  EXPECT_EQ(q->At(0, 0).AsInteger(), 1);
  {
    Transaction guard(*connection_);
    connection_->Execute("insert into people(id) values (9)");
    connection_->Execute("delete from people where id > 10");
  }
  EXPECT_EQ(q->At(3000, 0).AsInteger(), 3001);
  {
    Transaction guard(*connection_);
    connection_->Execute("update people set name = 'x' where id = 1");
    guard.Commit();
  }
  EXPECT_EQ(q->At(4999, 0).AsInteger(), 5000);
}

// A list whose rows are all fetched holds no lock: another connection (the
// report library's) can write to the file.
TEST_F(QueryTest, AFullyFetchedQueryLetsOthersWrite) {
  auto q = OpenQuery("select id from people");
  q->At(2, 0);
  auto other = Connection::Open(connection_->Path(), kKey);
  other->Execute("insert into people(id) values (4)");
  EXPECT_EQ(OpenQuery("select id from people")->RowCount(), 4);
}

// The count leaves the outermost ordering out; everything else stays.
TEST(WithoutOrderingTest, DropsOnlyTheOutermostOrdering) {
  const struct {
    const char* statement;
    const char* counted;
  } cases[] = {
      {"select a from t order by a DESC", "select a from t "},
      {"select a from t ORDER  BY a, b limit 5 offset 2", "select a from t limit 5 offset 2"},
      {"select a from t", "select a from t"},
      {"select a from (select a from t order by a) x", "select a from (select a from t order by a) x"},
      {"select 'order by' as o from t", "select 'order by' as o from t"},
      {"select a as \"order\" from t where b = 'it''s' order by 1", "select a as \"order\" from t where b = 'it''s' "},
      {"select a from t -- order by a\n", "select a from t -- order by a\n"},
      {"select a from t /* order by a */ order /* x */ by a", "select a from t /* order by a */ "},
      {"select orderNo, [order by] from t", "select orderNo, [order by] from t"},
      {"select a from t where a in (select a from u order by a limit 1) order by a limit 3",
       "select a from t where a in (select a from u order by a limit 1) limit 3"},
      {"select a from t union select b from u order by 1", "select a from t union select b from u "},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutOrdering(c.statement), c.counted) << c.statement;
}

TEST_F(QueryTest, CountsRowsOfEveryShapeOfStatement) {
  const struct {
    const char* sql;
    std::int64_t rows;
  } cases[] = {
      {"select id from people order by name desc", 3},
      {"select id from people order by id limit 2", 2},
      {"select id from people order by id limit 2 offset 2", 1},
      {"select id from people union all select id from people order by 1", 6},
      {"select count(*) from people", 1},
      {"pragma table_info(people)", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenQuery(c.sql)->RowCount(), c.rows) << c.sql;
}

TEST(QuoteTextTest, DoublesInnerQuotes) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"", "''"},
      {"Ann", "'Ann'"},
      {"O'Neil", "'O''Neil'"},
      {"''", "''''''"},
      {"'); drop table people; --", "'''); drop table people; --'"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteText(c.text), c.quoted) << c.text;
}

TEST_F(QueryTest, QuotedTextsComeBackUnchanged) {
  const std::string texts[] = {"O'Neil", "'", "a''b", "'); delete from people; --", "张'三", "back\\slash"};
  for (const auto& text : texts) {
    connection_->Execute("insert into people(id, name) values (10, " + QuoteText(text) + ")");
    auto q = OpenQuery("select name from people where name = " + QuoteText(text));
    ASSERT_EQ(q->RowCount(), 1) << text;
    EXPECT_EQ(q->At(0, 0).AsText(), text);
  }
  EXPECT_EQ(OpenQuery("select * from people")->RowCount(), 3 + std::size(texts));
}

TEST(ValueTest, ConvertsAsAListShowsIt) {
  const struct {
    Value value;
    std::int64_t integer;
    double real;
    const char* text;
  } cases[] = {
      {Value(), 0, 0, ""},
      {Value(std::int64_t{-42}), -42, -42, "-42"},
      {Value(2.5), 2, 2.5, "2.5"},
      {Value(std::string("17")), 17, 17, "17"},
      {Value(std::string(" 17 ")), 17, 17, " 17 "},
      {Value(std::string("1 or 1=1")), 0, 0, "1 or 1=1"},
      {Value(std::string("abc")), 0, 0, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.AsInteger(), c.integer);
    EXPECT_EQ(c.value.AsReal(), c.real);
    EXPECT_EQ(c.value.AsText(), c.text);
  }
}

}  // namespace
}  // namespace orvo::db
