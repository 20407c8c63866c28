#pragma once
// The record store's tests: the data module on either engine with the
// scripted lock in the lock gate (StoreTest.h), and the record tables read
// back as text. Header only.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/store/Language.h"
#include "app/store/Locks.h"
#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "tests/store/StoreTest.h"

namespace orvo::test {

class RecordStoreTest : public StoreTest {
 protected:
  ~RecordStoreTest() override { LanguageChoice = 0; }

  ScriptedLock& Lock() { return gate.Lock(); }

  // The lock's next record blocks; forgets the requests seen.
  void ScriptRecordBlocks(std::vector<ScriptedBlock> blocks) {
    Lock().recordBlocks.assign(blocks.begin(), blocks.end());
    Lock().recordRequests.clear();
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
    r.lockId = CurrentLockId;
    ASSERT_TRUE(r.InsertRecord());
  }
};

}  // namespace orvo::test
