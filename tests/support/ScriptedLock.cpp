#include "tests/support/ScriptedLock.h"

#include <gtest/gtest.h>

#include "common/DateTimeValue.h"
#include "common/ExchangeFile.h"

namespace orvo::test {

std::vector<RecordValues> NumberedRecords(int first, int count, int step) {
  std::vector<RecordValues> records;
  const double start = ToDateTimeValue({2024, 3, 4, 8, 0, 0, 0});
  for (int i = 0; i < count; ++i) {
    const std::string time = FormatDateTime(FromDateTimeValue(start + i / 1440.0));
    records.push_back({std::to_string(first + i * step), std::to_string(1000 + i), time,
                       std::to_string(1 + i % 7)});
  }
  return records;
}

bool ScriptedLock::OpenConnection(const LinkSettings& link) {
  log.push_back("open " + std::to_string(link.port) + " " + std::to_string(link.baudRate) + " " +
                std::to_string(link.machineId));
  return answers;
}

void ScriptedLock::CloseConnection() noexcept {
  try {
    log.push_back("close");
  } catch (...) {
  }
}

void ScriptedLock::EndCommand(std::uint8_t machineId) {
  log.push_back("end " + std::to_string(machineId));
}

DeviceStatus ScriptedLock::ReadRecord(std::uint8_t machineId, std::int32_t first) {
  log.push_back("read records " + std::to_string(machineId) + " from " + std::to_string(first));
  recordRequests.push_back({machineId, first});
  if (recordBlocks.empty()) return Unscripted("a record read from " + std::to_string(first));
  const ScriptedBlock block = recordBlocks.front();
  recordBlocks.pop_front();
  if (!block.libraryError.empty()) throw std::runtime_error(block.libraryError);
  if (block.status == QX_STATUS_SUCCESS) {
    std::vector<std::string> values(100);
    for (std::size_t k = 0; k < block.records.size() && k < 25; ++k)
      for (std::size_t i = 0; i < 4; ++i) values[k * 4 + i] = block.records[k][i];
    const std::vector<std::string> names{"recordno", "userid", "rectime", "backupno"};
    WriteExchangeFile("x5.xml", names, values);
  }
  if (afterRecordRead) afterRecordRead();
  return block.status;
}

DeviceStatus ScriptedLock::DeleteRecord(std::uint8_t, std::int32_t recordNo) {
  return Unscripted("a record delete from " + std::to_string(recordNo));
}

DeviceStatus ScriptedLock::ReadUserInfo(std::uint8_t, std::uint16_t first) {
  return Unscripted("a user read from " + std::to_string(first));
}

DeviceStatus ScriptedLock::DeleteReg(std::uint8_t, std::uint16_t userId, std::uint8_t) {
  return Unscripted("a registration delete of " + std::to_string(userId));
}

DeviceStatus ScriptedLock::ReadDateTime(std::uint8_t, double&) { return Unscripted("a clock read"); }

DeviceStatus ScriptedLock::SetDateTime(std::uint8_t, double) { return Unscripted("a clock setting"); }

DeviceStatus ScriptedLock::ReadPeriod(std::uint8_t, std::uint16_t& userId, TPeriodSet&) {
  return Unscripted("a period read of " + std::to_string(userId));
}

DeviceStatus ScriptedLock::SetPeriod(std::uint8_t, std::uint16_t userId, const TPeriodSet&) {
  return Unscripted("a period setting of " + std::to_string(userId));
}

DeviceStatus ScriptedLock::Unscripted(const std::string& what) {
  ADD_FAILURE() << "the scripted lock got " << what << ", which the test did not script";
  return QX_STATUS_TIMEOUT;
}

ScriptedLockInGate::ScriptedLockInGate() {
  auto lock = std::make_unique<ScriptedLock>();
  lock_ = lock.get();
  previous_ = LockGate().Replace(std::move(lock));
}

ScriptedLockInGate::~ScriptedLockInGate() { LockGate().Replace(std::move(previous_)); }

}  // namespace orvo::test
