// The database layer on a PostgreSQL server: connecting without ever showing
// the password, lists that open with their first rows and go on reading
// while the program writes and runs its transactions on the same connection,
// statements refused before they run, a failing statement that leaves its
// transaction usable, values read back as the local file gives them.

#include <gtest/gtest.h>

#include <optional>

#include "db/Database.h"
#include "tests/support/TestServer.h"

namespace orvo::db {
namespace {

using test::ServerDatabase;

// A tiny table with a column of every kind the server schema uses.
constexpr const char* kSchema = R"(
create table people (id integer, name text, seen timestamp(0), present smallint, weight double precision);
insert into people values (1, 'Ann', '2011-03-05 14:07:09', 1, 61.5);
insert into people values (2, 'Bob', '2012-01-01 00:00:00', 0, 80);
insert into people values (3, null, null, null, null);
)";

std::string Numbers(std::int64_t n) { return "select i from generate_series(1, " + std::to_string(n) + ") as i"; }

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVO_SKIP_WITHOUT_SERVER();
    db_.emplace(false);
    connection_ = db_->Connect();
    connection_->Execute(kSchema);
  }
  std::unique_ptr<Query> OpenQuery(const std::string& sql) {
    auto q = std::make_unique<Query>(*connection_);
    q->SetSql(sql);
    q->Open();
    return q;
  }
  std::int64_t Number(const std::string& sql) { return OpenQuery(sql)->At(0, 0).AsInteger(); }
  // Sessions of this database that sit in an open transaction, seen from a
  // connection of their own.
  std::int64_t IdleTransactions() {
    auto other = db_->Connect();
    Query q(*other);
    q.SetSql("select count(*) from pg_stat_activity where datname = current_database() and "
             "state like 'idle in transaction%'");
    q.Open();
    return q.At(0, 0).AsInteger();
  }

  std::optional<ServerDatabase> db_;
  std::unique_ptr<Connection> connection_;
};

TEST_F(ServerTest, SpeaksItsDialectAndReadsValuesAsTheFileGivesThem) {
  EXPECT_EQ(connection_->Dialect(), SqlDialect::PostgreSQL);
  auto q = OpenQuery("select id, name, seen, present, weight, max(id) over () as top from people order by id");
  ASSERT_EQ(q->RowCount(), 3);
  const ColumnKind kinds[] = {ColumnKind::Integer, ColumnKind::Text, ColumnKind::DateTime,
                              ColumnKind::Integer, ColumnKind::Real, ColumnKind::Integer};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(q->Kind(c), kinds[c]) << c;
  EXPECT_EQ(q->At(0, 0), Value(std::int64_t{1}));
  EXPECT_EQ(q->At(0, 1), Value(std::string("Ann")));
  EXPECT_EQ(q->At(0, 2), Value(std::string("2011-03-05 14:07:09")));
  EXPECT_EQ(q->At(0, 3), Value(std::int64_t{1}));
  EXPECT_EQ(q->At(0, 4), Value(61.5));
  EXPECT_EQ(q->At(0, 5), Value(std::int64_t{3}));
  for (int c = 1; c < 5; ++c) EXPECT_TRUE(q->At(2, c).IsNull()) << c;
  // A date-time literal compares with a timestamp column.
  EXPECT_EQ(Number("select count(*) from people where seen >= '2011-03-05 14:07:09' and seen < '2012-01-01 00:00:01'"), 2);
}

TEST_F(ServerTest, QuotedTextsComeBackUnchangedAndNeverRunAsSql) {
  const std::string texts[] = {"O'Neil", "'", "a''b", "back\\slash", "\\'; delete from people; --", "张'三",
                               "1 or 1=1", "%_"};
  for (const auto& text : texts) {
    connection_->ExecuteOne("insert into people(id, name) values (10, " + QuoteText(text) + ")");
    auto q = OpenQuery("select name from people where name = " + QuoteText(text));
    ASSERT_EQ(q->RowCount(), 1) << text;
    EXPECT_EQ(q->At(0, 0).AsText(), text);
  }
  EXPECT_EQ(Number("select count(*) from people"), 3 + static_cast<std::int64_t>(std::size(texts)));
}

TEST_F(ServerTest, AMillionRowListOpensWithItsFirstRowsAndCountsWhenAsked) {
  auto q = OpenQuery(Numbers(1000000));
  EXPECT_LE(q->FetchedRowCount(), 256);
  EXPECT_EQ(q->KnownRowCount(), std::nullopt);
  EXPECT_TRUE(q->HasRows());
  EXPECT_EQ(q->RowCount(), 1000000);
  EXPECT_LE(q->FetchedRowCount(), 256);
  EXPECT_EQ(q->At(9, 0).AsInteger(), 10);
  EXPECT_EQ(q->At(300000, 0).AsInteger(), 300001);
  EXPECT_LE(q->FetchedRowCount(), 310000);
  EXPECT_EQ(q->At(999999, 0).AsInteger(), 1000000);
  EXPECT_EQ(q->FetchedRowCount(), 1000000);
  q->Close();
  EXPECT_EQ(IdleTransactions(), 0) << "a finished list leaves no transaction open";
}

// A grid fetches rows while handlers insert and delete and the program's
// transactions commit and roll back on the same connection.
TEST_F(ServerTest, ListsReadOnWhileTheConnectionWritesAndRunsTransactions) {
  connection_->Execute("delete from people; insert into people(id) " + Numbers(5000));
  auto first = OpenQuery("select id from people order by id");
  EXPECT_EQ(first->At(0, 0).AsInteger(), 1);
  EXPECT_EQ(connection_->ExecuteOne("delete from people where id > 4000"), 1000);
  {
    Transaction guard(*connection_);
    connection_->ExecuteOne("insert into people(id) values (9)");
    // Inside the transaction a list sees the transaction's own rows.
    EXPECT_EQ(Number("select count(*) from people where id = 9"), 2);
  }  // rolled back
  auto second = OpenQuery("select id from people order by id desc");  // a second list, opened meanwhile
  EXPECT_EQ(second->At(0, 0).AsInteger(), 4000);
  {
    Transaction guard(*connection_);
    connection_->ExecuteOne("update people set name = 'x' where id = 1");
    guard.Commit();
  }
  EXPECT_EQ(first->At(3000, 0).AsInteger(), 3001);
  EXPECT_EQ(first->RowCount(), 5000) << "a list keeps the rows there were when it opened";
  EXPECT_EQ(first->At(4999, 0).AsInteger(), 5000);
  EXPECT_EQ(second->At(3999, 0).AsInteger(), 1);
  EXPECT_EQ(Number("select count(*) from people where id = 9"), 1);
  EXPECT_EQ(OpenQuery("select name from people where id = 1")->At(0, 0).AsText(), "x");
  first.reset();
  second.reset();
  EXPECT_EQ(IdleTransactions(), 0);
}

// A deferred transaction does not wait for the server's journal at its
// commit; the setting ends with it, so the transactions after it wait again.
// (The test server skips the wait for all; this session asks for it, and a
// list outside a transaction may read on a session of its own, so the
// setting is read inside one.)
TEST_F(ServerTest, ADeferredTransactionLeavesLaterCommitsSynced) {
  connection_->Execute("set synchronous_commit to on");
  auto synchronousCommit = [this] { return OpenQuery("select current_setting('synchronous_commit')")->At(0, 0).AsText(); };
  auto afterwards = [&] {
    Transaction synced(*connection_);
    return synchronousCommit();
  };
  {
    Transaction deferred(*connection_, Connection::Durability::Deferred);
    EXPECT_EQ(synchronousCommit(), "off");
    connection_->ExecuteOne("insert into people(id) values (9)");
    deferred.Commit();
  }
  EXPECT_EQ(afterwards(), "on");
  EXPECT_EQ(Number("select count(*) from people where id = 9"), 1);
  {
    Transaction deferred(*connection_, Connection::Durability::Deferred);
    connection_->ExecuteOne("insert into people(id) values (10)");
  }  // rolled back
  EXPECT_EQ(afterwards(), "on");
  EXPECT_EQ(Number("select count(*) from people where id = 10"), 0);
}

// On the file a failing statement fails alone; so it does on the server.
TEST_F(ServerTest, AFailingStatementLeavesItsTransactionUsable) {
  {
    Transaction guard(*connection_);
    connection_->ExecuteOne("insert into people(id) values (20)");
    EXPECT_THROW(connection_->ExecuteOne("insert into people(id) values ('twenty-one')"), Error);
    EXPECT_THROW(OpenQuery("select nosuch from people"), Error);
    EXPECT_THROW(connection_->Execute("insert into people(id) values (1/0)"), Error);
    connection_->ExecuteOne("insert into people(id) values (22)");
    EXPECT_TRUE(connection_->InTransaction());
    guard.Commit();
  }
  EXPECT_EQ(Number("select count(*) from people where id in (20, 22)"), 2);
  EXPECT_FALSE(connection_->InTransaction());
}

TEST_F(ServerTest, ARefusedStatementRunsNothing) {
  const char* lists[] = {"select id from people; delete from people", "delete from people", "selct id from people",
                         "select * from nosuch", ""};
  for (const char* sql : lists) {
    SCOPED_TRACE(sql);
    Query q(*connection_);
    q.SetSql(sql);
    EXPECT_THROW(q.Open(), Error);
    EXPECT_FALSE(q.IsOpen());
  }
  EXPECT_THROW(connection_->ExecuteOne("delete from people where id = 1; delete from people"), Error);
  {
    Transaction guard(*connection_);
    EXPECT_THROW(connection_->ExecuteOne("delete from people where id = 1; delete from people"), Error);
    guard.Commit();
  }
  EXPECT_EQ(Number("select count(*) from people"), 3);
  // A closing semicolon and comment are no second statement.
  EXPECT_EQ(OpenQuery("select id from people; -- every one\n ;")->RowCount(), 3);
  EXPECT_EQ(connection_->ExecuteOne("update people set name = name where id = 1; -- one"), 1);
}

// An error in a row not yet fetched reaches whoever asks for it; the rows
// held stay, and the other open lists read on.
TEST_F(ServerTest, AnErrorInALaterRowLeavesTheRowsHeldAndTheOtherLists) {
  auto other = OpenQuery(Numbers(3000));
  auto failing = OpenQuery("select 1000 / (600 - i) from generate_series(1, 1000) as i");
  ASSERT_EQ(failing->RowCount(), 1000);
  EXPECT_EQ(failing->At(10, 0).AsInteger(), 1000 / 589);
  try {
    failing->At(700, 0);
    ADD_FAILURE() << "read";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("division by zero"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(failing->At(900, 0).IsNull());
  EXPECT_EQ(failing->At(10, 0).AsInteger(), 1000 / 589);
  EXPECT_EQ(other->At(2999, 0).AsInteger(), 3000);
}

TEST_F(ServerTest, CountsAndGrowsListsOfEveryShape) {
  const struct {
    const char* sql;
    std::int64_t rows;
  } cases[] = {
      {"select id from people order by name desc", 3},
      {"select id from people order by id limit 2", 2},
      {"select id from people order by id limit 2 offset 2", 1},
      {"select id from people union all select id from people order by 1", 6},
      {"select id, id from people", 3},
      {"values (1), (2)", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenQuery(c.sql)->RowCount(), c.rows) << c.sql;

  auto q = OpenQuery("select id, name from people where id < 3 order by id");
  connection_->Execute("insert into people(id, name) values (4, 'Di'), (5, 'Ed')");
  q->AppendRows("select id, name from people where id >= 4 order by id");
  EXPECT_EQ(q->RowCount(), 4);
  EXPECT_EQ(q->At(3, 1).AsText(), "Ed");
  EXPECT_THROW(q->AppendRows("select id from people"), Error);
}

// The server restarted, or dropped the program's connection: the next
// statement outside a transaction connects again.
TEST_F(ServerTest, ALostConnectionIsMadeAgainForTheNextStatement) {
  EXPECT_EQ(Number("select count(*) from people"), 3);
  auto admin = db_->Connect();
  admin->ExecuteOne(
      "select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() and "
      "pid <> pg_backend_pid()");
  EXPECT_THROW(connection_->ExecuteOne("insert into people(id) values (7)"), Error);
  EXPECT_EQ(connection_->ExecuteOne("insert into people(id) values (7)"), 1);
  EXPECT_EQ(Number("select count(*) from people"), 4);
}

TEST(ServerConnectionTest, AFailedConnectionGivesTheServersReasonButNeverThePassword) {
  ORVO_SKIP_WITHOUT_SERVER();
  ServerDatabase db(false);
  const std::string secret = "S3cret-pw";
  const std::string user = db.UserWithPassword(secret);
  const std::string wrong = "wr0ng-Pw";
  const std::string socketDir = [&] {
    auto c = db.Connect();
    Query q(*c);
    q.SetSql("select current_setting('unix_socket_directories')");
    q.Open();
    return q.At(0, 0).AsText();
  }();
  const std::string byKeys = db.Text() + " user=" + user;
  const std::string uri = "postgresql://" + user + ":" + wrong + "@/postgres?host=" + socketDir;
  const struct {
    const char* what;
    std::string server;
    std::optional<std::string> password;
    const char* reason;
  } cases[] = {
      {"a wrong password given", byKeys, wrong, "password authentication failed"},
      {"a wrong password in the URI", uri, std::nullopt, "password authentication failed"},
      {"a malformed URI with a password", "postgresql://" + user + ":" + wrong + "@[::1", std::nullopt, "IPv6"},
      {"no such server", "host=" + socketDir + "/nowhere user=" + user + " password=" + wrong, std::nullopt,
       "No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Connection::OpenServer(c.server, c.password ? &*c.password : nullptr, "orvo tests");
      ADD_FAILURE() << "connected";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(message.find(wrong), std::string::npos) << message;
      EXPECT_EQ(message.find(secret), std::string::npos) << message;
    }
  }
  // The right password, given or from libpq's own sources; the connection's
  // name never shows it.
  auto given = Connection::OpenServer(byKeys, &secret, "orvo tests");
  EXPECT_EQ(given->Path().find(secret), std::string::npos);
  setenv("PGPASSWORD", secret.c_str(), 1);
  auto fromEnvironment = Connection::OpenServer(byKeys, nullptr, "orvo tests");
  unsetenv("PGPASSWORD");
  auto inUri = Connection::OpenServer("postgresql://" + user + ":" + secret + "@/postgres?host=" + socketDir, nullptr,
                                      "orvo tests");
  EXPECT_EQ(inUri->Path().find(secret), std::string::npos) << inUri->Path();
  EXPECT_EQ(MaskedServerText("host=h password='a b' user=u"), "host=h password=*** user=u");
}

// Texts libpq refuses, or servers it cannot reach, need no server to test:
// libpq's message quoted a piece of a malformed URI, the password with it,
// and gave one line per host it tried.
TEST(ServerConnectionTest, ARefusedConnectionTextNeverShowsThePasswordAndIsOneLine) {
  const struct {
    const char* what;
    std::string server;
    std::string secret;
  } cases[] = {
      {"a password with a bad escape in a URI", "postgresql://orvo:s3%zzcret@dbhost/orvo", "zzcret"},
      {"the same in a URI's query", "postgresql://orvo@dbhost/orvo?password=Pw%zz9&sslmode", "Pw%zz9"},
      {"an escaped password, two hosts", "postgresql://orvo:S3%63ret@/orvo?host=/nowhere-a,/nowhere-b", "S3cret"},
      {"key=value, two hosts", "host=/nowhere-a,/nowhere-b user=orvo password='S3 cret'", "S3 cret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Connection::OpenServer(c.server, nullptr, "orvo tests");
      ADD_FAILURE() << "connected";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.find(c.secret), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// The server's refusals keep its SQLSTATE and what it means to the program;
// a connection that breaks inside a transaction is a lost server.
TEST_F(ServerTest, ARefusalKeepsTheServersCodeAndItsCause) {
  struct Case {
    const char* what;
    const char* statements;
    const char* code;
    ErrorCause cause;
  };
  const Case cases[] = {
      {"a clash of a unique key", "create unique index people_id on people(id); insert into people(id) values (1)",
       "23505", ErrorCause::UniqueKey},
      {"a transaction that may only read", "set default_transaction_read_only = on; insert into people(id) values (9)",
       "25006", ErrorCause::ReadOnly},
      {"a statement the server does not know", "insert into nowhere values (1)", "42P01", ErrorCause::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto connection = db_->Connect();
    try {
      // One at a time: a setting counts from the next statement's
      // transaction on.
      std::string rest = c.statements;
      for (auto semicolon = rest.find(';'); semicolon != std::string::npos; semicolon = rest.find(';')) {
        connection->Execute(rest.substr(0, semicolon));
        rest.erase(0, semicolon + 1);
      }
      connection->Execute(rest);
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.Code(), c.code) << e.what();
      EXPECT_EQ(e.Cause(), c.cause) << e.what();
    }
  }

  connection_->Begin();
  std::int64_t pid = Number("select pg_backend_pid()");
  db_->Connect()->Execute("select pg_terminate_backend(" + std::to_string(pid) + ")");
  try {
    connection_->ExecuteOne("insert into people(id) values (10)");
    ADD_FAILURE() << "a broken connection stored the row";
  } catch (const Error& e) {
    EXPECT_EQ(e.Cause(), ErrorCause::ServerLost) << e.what();
  }
}

}  // namespace
}  // namespace orvo::db
