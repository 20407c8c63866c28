// The connection: opening with the key, failing cleanly, creating, running
// statements, transactions.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

namespace orvo::db {
namespace {

using test::TempDir;

constexpr const char* kKey = "correct horse";

std::int64_t CountRows(Connection& c, const std::string& table) {
  Query q(c);
  q.SetSql("select count(*) from " + table);
  q.Open();
  return q.At(0, 0).AsInteger();
}

std::int64_t PageCount(Connection& c) {
  Query q(c);
  q.SetSql("PRAGMA page_count");
  q.Open();
  return q.At(0, 0).AsInteger();
}

class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTest() : file_((dir_ / "data.mdb").string()) {
    CreateDatabase(file_, kKey, "create table t (n INTEGER); insert into t values (1);");
  }
  TempDir dir_;
  std::string file_;
};

TEST_F(ConnectionTest, OpensWithTheKey) {
  auto c = Connection::Open(file_, kKey);
  EXPECT_EQ(c->Path(), file_);
  EXPECT_EQ(CountRows(*c, "t"), 1);
}

TEST_F(ConnectionTest, FailsCleanlyNamingTheFileButNeverTheKey) {
  dir_.WriteFile("notes.txt", std::string(4096, 'x'));
  struct Case {
    const char* what;
    std::string path;
    std::string key;
  } cases[] = {
      {"wrong key", file_, "wrong horse"},
      {"empty key on a keyed file", file_, ""},
      {"missing file", (dir_ / "missing.mdb").string(), kKey},
      {"file that is not a database", (dir_ / "notes.txt").string(), kKey},
      {"folder", dir_.Path().string(), kKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Connection::Open(c.path, c.key);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
      if (!c.key.empty()) {
        EXPECT_EQ(message.find(c.key), std::string::npos) << message;
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.mdb"));
}

TEST_F(ConnectionTest, CreateNeverTouchesAnExistingFile) {
  const auto before = dir_.ReadFile("data.mdb");
  EXPECT_THROW(Connection::Create(file_, kKey), Error);
  EXPECT_THROW(CreateDatabase(file_, kKey, "create table u (n INTEGER);"), Error);
  EXPECT_EQ(dir_.ReadFile("data.mdb"), before);
}

TEST_F(ConnectionTest, AFailedCreationLeavesNoFile) {
  const auto path = dir_ / "bad.mdb";
  EXPECT_THROW(CreateDatabase(path.string(), kKey, "create table u (n INTEGER); create tabel v (n);"),
               Error);
  EXPECT_FALSE(std::filesystem::exists(path));
  for (const char* journal : {"-journal", "-wal", "-shm"})
    EXPECT_FALSE(std::filesystem::exists(path.string() + journal)) << journal;
}

TEST_F(ConnectionTest, ExecuteRunsEveryStatementAndNamesTheOneThatFails) {
  auto c = Connection::Open(file_, kKey);
  c->Execute("insert into t values (2); insert into t values (3)");
  EXPECT_EQ(CountRows(*c, "t"), 3);
  try {
    c->Execute("insert into t values (4); insert into nosuch values (5)");
    ADD_FAILURE() << "ran";
  } catch (const Error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("no such table: nosuch"), std::string::npos) << message;
    EXPECT_NE(message.find("insert into nosuch values (5)"), std::string::npos) << message;
  }
  EXPECT_EQ(CountRows(*c, "t"), 4);  // statements before the failing one stay done
}

TEST_F(ConnectionTest, TransactionsCommitAndRollBack) {
  auto c = Connection::Open(file_, kKey);
  c->Begin();
  EXPECT_TRUE(c->InTransaction());
  EXPECT_THROW(c->Begin(), Error);  // one at a time
  c->Execute("insert into t values (2)");
  c->Rollback();
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(CountRows(*c, "t"), 1);

  c->Begin();
  c->Execute("insert into t values (2)");
  c->Commit();
  EXPECT_EQ(CountRows(*Connection::Open(file_, kKey), "t"), 2);  // seen by another connection
}

TEST_F(ConnectionTest, TransactionGuardRollsBackUnlessCommitted) {
  auto c = Connection::Open(file_, kKey);
  try {
    Transaction guard(*c);
    c->Execute("insert into t values (2)");
    throw std::runtime_error("the lock refused");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(CountRows(*c, "t"), 1);

  {
    Transaction guard(*c);
    c->Execute("insert into t values (2)");
    guard.Commit();
  }
  EXPECT_EQ(CountRows(*c, "t"), 2);

  {
    // Rolled back by hand already: the guard has nothing left to do.
    Transaction guard(*c);
    c->Rollback();
  }
  EXPECT_FALSE(c->InTransaction());
}

// The report library reads the file on a connection of its own while the
// program may be writing: a statement waits for the lock instead of failing.
// The report library's connection and the program's share the file: a
// reader is not held up by a write under way and sees what was committed; a
// second writer waits for the first one's commit instead of failing.
TEST_F(ConnectionTest, ASecondConnectionReadsMeanwhileAndWaitsToWrite) {
  auto writer = Connection::Open(file_, kKey);
  writer->Execute("begin immediate");
  writer->Execute("insert into t values (2)");
  auto reader = Connection::Open(file_, kKey);
  EXPECT_EQ(CountRows(*reader, "t"), 1);
  auto second = std::async(std::launch::async, [this] {
    auto c = Connection::Open(file_, kKey);
    c->Execute("insert into t values (3)");
    return CountRows(*c, "t");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  writer->Commit();
  EXPECT_EQ(second.get(), 3);
  EXPECT_EQ(CountRows(*reader, "t"), 3);
}

// A commit is on disk when it returns: the write-ahead journal, synced at
// every commit, also for a file made before the program used that journal.
TEST_F(ConnectionTest, EveryCommitIsSyncedThroughTheWriteAheadJournal) {
  auto pragma = [](Connection& c, const std::string& name) {
    Query q(c);
    q.SetSql("pragma " + name);
    q.Open();
    return q.At(0, 0).AsText();
  };
  {
    auto old = Connection::Open(file_, kKey);
    old->Execute("pragma journal_mode=delete");
  }
  auto c = Connection::Open(file_, kKey);
  EXPECT_EQ(pragma(*c, "journal_mode"), "wal");
  EXPECT_EQ(pragma(*c, "synchronous"), "2");  // FULL
  c->Execute("insert into t values (2)");
  EXPECT_TRUE(std::filesystem::exists(file_ + "-wal"));
}

// A deferred transaction skips only its own sync: what it wrote is kept and
// seen as any commit, and the connection syncs every commit after it again,
// whether it ended committed or rolled back.
TEST_F(ConnectionTest, ADeferredTransactionLeavesLaterCommitsSynced) {
  auto synchronous = [](Connection& c) {
    Query q(c);
    q.SetSql("pragma synchronous");
    q.Open();
    return q.At(0, 0).AsText();
  };
  auto c = Connection::Open(file_, kKey);
  {
    Transaction deferred(*c, Connection::Durability::Deferred);
    EXPECT_EQ(synchronous(*c), "1");  // NORMAL: the journal is not synced at this commit
    c->Execute("insert into t values (2)");
    deferred.Commit();
  }
  EXPECT_EQ(synchronous(*c), "2");
  EXPECT_EQ(CountRows(*Connection::Open(file_, kKey), "t"), 2);

  try {
    Transaction deferred(*c, Connection::Durability::Deferred);
    c->Execute("insert into t values (3)");
    throw std::runtime_error("the lock stopped answering");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(synchronous(*c), "2");
  EXPECT_EQ(CountRows(*c, "t"), 2);
}

// A refusal keeps the engine's own code and what it means to the program,
// so that a caller tells a full disk from a clash of keys without reading
// the text.
TEST_F(ConnectionTest, ARefusalKeepsTheEnginesCodeAndItsCause) {
  struct Case {
    const char* what;
    std::function<void(Connection&)> run;
    const char* code;
    ErrorCause cause;
  };
  const Case cases[] = {
      {"a clash of a unique key",
       [](Connection& c) {
         c.Execute("create unique index t_n on t(n)");
         c.Execute("insert into t values (1)");
       },
       "2067", ErrorCause::UniqueKey},
      {"a full disk (the file may not grow)",
       [](Connection& c) {
         c.Execute("PRAGMA max_page_count=" + std::to_string(PageCount(c)));
         c.Execute("insert into t values (randomblob(100000))");
       },
       "13", ErrorCause::DiskFull},
      {"a database that must not be written",
       [](Connection& c) {
         c.Execute("PRAGMA query_only=1");
         c.Execute("insert into t values (2)");
       },
       "8", ErrorCause::ReadOnly},
      {"a statement the engine does not know", [](Connection& c) { c.Execute("insert into nowhere values (1)"); }, "1",
       ErrorCause::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto connection = Connection::Open(file_, kKey);
    try {
      c.run(*connection);
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.Code(), c.code) << e.what();
      EXPECT_EQ(e.Cause(), c.cause) << e.what();
    }
  }
  try {
    Connection::Open(file_, "the wrong key");
    ADD_FAILURE() << "the wrong key opened the file";
  } catch (const Error& e) {
    EXPECT_EQ(e.Cause(), ErrorCause::Access) << e.what();
    EXPECT_STREQ(CauseText(e.Cause()), "the database key or password was not accepted");
  }
}

}  // namespace
}  // namespace orvo::db
