#pragma once
// The record store's tests: a program folder with the installed database
// and the data module running on it, the scripted lock in the lock gate,
// and the record tables read back as text. Header only.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/store/Language.h"
#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "tests/support/ScriptedLock.h"
#include "tests/support/TestDatabase.h"

namespace orvo::test {

class RecordStoreTest : public ::testing::Test {
 protected:
  RecordStoreTest() {
    InstallDatabase(folder);
    data = TData::Create();
    if (!data) throw std::runtime_error("the data module did not start");
  }
  ~RecordStoreTest() override { LanguageChoice = 0; }

  ScriptedLock& Lock() { return gate.Lock(); }

  // The lock's next record blocks; forgets the requests seen.
  void ScriptRecordBlocks(std::vector<ScriptedBlock> blocks) {
    Lock().recordBlocks.assign(blocks.begin(), blocks.end());
    Lock().recordRequests.clear();
  }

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

  // A table's records as "recordNo | userId | opTime | openType", in the
  // order they were stored.
  std::vector<std::string> Records(const std::string& table) const {
    return Rows("select recordNo,userId,opTime,openType from " + table + " order by rowid");
  }

  // Stores a record in the working table.
  void Insert(std::int32_t recordNo, std::uint16_t userId, const char* time, std::uint8_t openType) {
    TRecord r;
    r.recordNo = recordNo;
    r.userId = userId;
    r.opTime = QDateTime::fromString(time, "yyyy-MM-dd HH:mm:ss");
    r.opTime.setTimeSpec(Qt::UTC);
    r.openType = openType;
    ASSERT_TRUE(r.InsertRecord());
  }

  ProgramFolder folder;
  ScriptedLockInGate gate;
  std::unique_ptr<TData> data;
};

}  // namespace orvo::test
