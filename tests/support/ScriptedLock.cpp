/*
 * Implements the scripted lock: each command logs itself, usually records its arguments, then
 * takes the front of its answer queue. Unscripted commands fail the test without stopping it.
 * Successful reads write exchange files the way the library would. ScriptedLockInGate swaps the
 * double into the lock gate, and OtherProcessHold takes the folder's flock as another process
 * would.
 */
#include "tests/support/ScriptedLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/store/DateTimeBridge.h"
#include "app/store/FolderHold.h"
#include "app/store/LockClock.h"
#include "common/DateTimeValue.h"
#include "common/ExchangeFile.h"

namespace orvo::test {

std::vector<RecordValues> NumberedRecords(int first, int count, int step) {
  std::vector<RecordValues> records;
  const double start = ToDateTimeValue({2024, 3, 4, 8, 0, 0, 0});
  for (int i = 0; i < count; ++i) {
    // i / 1440.0 is i minutes in days, so records come one minute apart.
    const std::string time = FormatDateTime(FromDateTimeValue(start + i / 1440.0));
    // For first 1, count 3, step 2: numbers 1, 3, 5, users 1000 to 1002, open types 1 to 3; the
    // eighth record wraps back to open type 1.
    records.push_back({std::to_string(first + i * step), std::to_string(1000 + i), time,
                       std::to_string(1 + i % 7)});
  }
  return records;
}

ScriptedLock::ScriptedLock() : clock(QDateTimeToValue(PcClock())) {}

bool ScriptedLock::OpenConnection(const LinkSettings& link) {
  log.push_back("open " + std::to_string(link.port) + " " + std::to_string(link.baudRate) + " " +
                std::to_string(link.machineId));
  // Queued answers win; once the queue is empty, every open returns answers.
  if (openAnswers.empty()) return answers;
  const bool answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

void ScriptedLock::CloseConnection() noexcept {
  // push_back may throw bad_alloc, and letting it escape a noexcept function would call
  // std::terminate.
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
  // The request is kept before the script is checked, so unscripted reads still show in
  // recordRequests.
  recordRequests.push_back({machineId, first});
  if (recordBlocks.empty()) return Unscripted("a record read from " + std::to_string(first));
  const ScriptedBlock block = recordBlocks.front();
  recordBlocks.pop_front();
  // The block has already been taken from the queue, so a throwing block is used up just like an
  // answered one.
  if (!block.libraryError.empty()) throw std::runtime_error(block.libraryError);
  if (block.status == kStatusSuccess) {
    std::vector<std::string> values(100);
    // 100 slots hold 25 records of 4 fields; record k field i goes to k*4+i, so the second
    // record's user id lands at 5. Records past 25 are dropped.
    for (std::size_t k = 0; k < block.records.size() && k < 25; ++k)
      for (std::size_t i = 0; i < 4; ++i) values[k * 4 + i] = block.records[k][i];
    const std::vector<std::string> names{"recordno", "userid", "rectime", "backupno"};
    WriteExchangeFile("x5.xml", names, values);
  }
  // Runs for every scripted status, but not after a throw or an unscripted read.
  if (afterRecordRead) afterRecordRead();
  return block.status;
}

DeviceStatus ScriptedLock::DeleteRecord(std::uint8_t machineId, std::int32_t recordNo) {
  log.push_back("delete records " + std::to_string(machineId) + " from " + std::to_string(recordNo));
  if (deleteRecordAnswers.empty()) return Unscripted("a record delete from " + std::to_string(recordNo));
  const DeviceStatus status = deleteRecordAnswers.front();
  deleteRecordAnswers.pop_front();
  return status;
}

DeviceStatus ScriptedLock::ReadUserInfo(std::uint8_t machineId, std::uint16_t first) {
  log.push_back("read users " + std::to_string(machineId) + " from " + std::to_string(first));
  userRequests.push_back(first);
  if (userBlocks.empty()) return Unscripted("a user read from " + std::to_string(first));
  const ScriptedUserBlock block = userBlocks.front();
  userBlocks.pop_front();
  if (!block.libraryError.empty()) throw std::runtime_error(block.libraryError);
  if (block.status == kStatusSuccess) {
    std::vector<std::string> values(150);
    // 150 slots hold 50 users of 3 fields at k*3+i; users past 50 are dropped.
    for (std::size_t k = 0; k < block.users.size() && k < 50; ++k)
      for (std::size_t i = 0; i < 3; ++i) values[k * 3 + i] = block.users[k][i];
    const std::vector<std::string> names{"userid", "limited", "backupno"};
    WriteExchangeFile("x12.xml", names, values);
  }
  return block.status;
}

DeviceStatus ScriptedLock::DeleteReg(std::uint8_t machineId, std::uint16_t userId, std::uint8_t userType) {
  log.push_back("delete user " + std::to_string(machineId) + " " + std::to_string(userId) + " " +
                std::to_string(userType));
  deleteRegRequests.emplace_back(userId, userType);
  if (deleteRegAnswers.empty()) return Unscripted("a registration delete of " + std::to_string(userId));
  const DeviceStatus status = deleteRegAnswers.front();
  deleteRegAnswers.pop_front();
  return status;
}

DeviceStatus ScriptedLock::ReadDateTime(std::uint8_t machineId, double& value) {
  log.push_back("read clock " + std::to_string(machineId));
  // On any other status the caller's value is left as it was.
  if (clockStatus == kStatusSuccess) value = clock;
  return clockStatus;
}

DeviceStatus ScriptedLock::SetDateTime(std::uint8_t machineId, double value) {
  log.push_back("set clock " + std::to_string(machineId));
  if (clockStatus == kStatusSuccess) clock = value;
  return clockStatus;
}

DeviceStatus ScriptedLock::ReadPeriod(std::uint8_t machineId, std::uint16_t& userId, TPeriodSet& set) {
  log.push_back("read periods " + std::to_string(machineId) + " of " + std::to_string(userId));
  periodReads.push_back(userId);
  DeviceStatus status = kStatusSuccess;
  if (!readPeriodAnswers.empty()) {
    status = readPeriodAnswers.front();
    readPeriodAnswers.pop_front();
  }
  const auto held = periods.find(userId);
  // A success with no stored periods for the id turns into periodMissing.
  if (status == kStatusSuccess && held == periods.end()) status = periodMissing;
  if (status != kStatusSuccess) {
    userId = 0;  // as the library leaves it after a refusal
    return status;
  }
  // On failure set is never touched; only userId is cleared.
  set = held->second;
  return status;
}

DeviceStatus ScriptedLock::SetPeriod(std::uint8_t machineId, std::uint16_t userId, const TPeriodSet& set) {
  log.push_back("set periods " + std::to_string(machineId) + " of " + std::to_string(userId));
  // Every attempt is kept, including refused ones; the map changes only on success.
  periodWrites.emplace_back(userId, set);
  DeviceStatus status = kStatusSuccess;
  if (!setPeriodAnswers.empty()) {
    status = setPeriodAnswers.front();
    setPeriodAnswers.pop_front();
  }
  if (status == kStatusSuccess) periods[userId] = set;
  // Runs whatever status the setting answers.
  if (afterPeriodWrite) afterPeriodWrite();
  return status;
}

DeviceStatus ScriptedLock::Unscripted(const std::string& what) {
  // ADD_FAILURE is non-fatal, so the code under test keeps running and sees a timeout.
  ADD_FAILURE() << "the scripted lock got " << what << ", which the test did not script";
  return kStatusTimeout;
}

ScriptedLockInGate::ScriptedLockInGate() {
  auto lock = std::make_unique<ScriptedLock>();
  // The raw pointer is taken before the move, since the move empties the unique_ptr.
  lock_ = lock.get();
  // Replace hands back the lock that was in the gate, so the destructor can restore it.
  previous_ = LockGate().Replace(std::move(lock));
}

ScriptedLockInGate::~ScriptedLockInGate() { LockGate().Replace(std::move(previous_)); }

OtherProcessHold::OtherProcessHold() {
  // flock locks belong to an open file description, so this separate open conflicts with the
  // program's own hold even inside one process. LOCK_NB makes the constructor fail at once instead
  // of waiting.
  fd_ = ::open(TFolderHold::Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0)
    throw std::runtime_error("the program folder could not be held: " + std::string(std::strerror(errno)));
}

// Closing the descriptor drops the flock.
OtherProcessHold::~OtherProcessHold() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace orvo::test
