#pragma once
// What every store test stands on: a program folder whose data module runs
// on the installed database (the local file), or on a database of its own
// on the test server (Orvo.ini [db] server), and the scripted lock in the
// lock gate. The store tests run once on each engine. Header only.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/store/Language.h"
#include "app/store/UniData.h"
#include "common/IniFile.h"
#include "tests/support/ScriptedLock.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace orvo::test {

class StoreTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::Server) {
      ORVO_SKIP_WITHOUT_SERVER();
      server = std::make_unique<ServerDatabase>();
      IniFile ini(folder / "Orvo.ini");
      ini.WriteString("db", "server", server->Text());
      // The tests' rows of the working table are the unnamed PC's, as on the
      // local file.
      ini.WriteString("db", "station", "");
    } else {
      InstallDatabase(folder);
    }
    std::string failure;
    data = TData::Create(&failure);
    ASSERT_TRUE(data) << "the data module did not start: " << failure;
  }

  bool OnServer() const { return GetParam() == Engine::Server; }

  // Every row of a statement, its fields joined by " | ".
  std::vector<std::string> Rows(const std::string& sql) const {
    const auto q = data->NewQuery();
    data->OpenQuery(sql, *q);
    std::vector<std::string> rows;
    for (q->First(); !q->Eof(); q->Next()) {
      std::string row;
      for (int c = 0; c < q->ColumnCount(); ++c) {
        if (c > 0) row += " | ";
        row += q->At(q->CurrentRow(), c).AsText();
      }
      rows.push_back(row);
    }
    return rows;
  }

  // From now on the database refuses (with message) every insert into table
  // (or, with "delete", every deletion from it) of a row meeting condition,
  // written over the row as new.column (old.column for a deletion). name
  // names the refusal for Allow.
  void Refuse(const std::string& name, const std::string& action, const std::string& table,
              const std::string& condition, const std::string& message) {
    if (OnServer()) {
      const std::string row = action == "delete" ? "old" : "new";
      data->ADOConn().Execute("create or replace function " + name + "() returns trigger language plpgsql as $$ begin if " +
                              condition + " then raise exception " + QuoteText(message) + "; end if; return " +
                              row + "; end $$; create trigger " + name + " before " + action + " on " + table +
                              " for each row execute function " + name + "()");
    } else {
      data->ADOConn().Execute("create trigger " + name + " before " + action + " on " + table + " when " +
                              condition + " begin select raise(abort, " + QuoteText(message) + "); end");
    }
  }
  void Allow(const std::string& name, const std::string& table) {
    data->ADOConn().Execute("drop trigger if exists " + name + (OnServer() ? " on " + table : std::string()));
  }

  ProgramFolder folder;
  std::unique_ptr<ServerDatabase> server;
  ScriptedLockInGate gate;
  std::unique_ptr<TData> data;
};

// The store tests of a fixture, once on each engine.
#define ORVO_ON_BOTH_ENGINES(fixture)                                                                   \
  INSTANTIATE_TEST_SUITE_P(Engines, fixture,                                                           \
                           ::testing::Values(::orvo::test::Engine::File, ::orvo::test::Engine::Server), \
                           ::orvo::test::EngineName)

}  // namespace orvo::test
