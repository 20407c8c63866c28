#pragma once
// A test double of the lock behind the lock gate: it stands for libQXData
// and the lock on the serial line, so that the store's routines and the
// windows can be driven through answers the simulated lock does not give.
// Record reads take the next scripted block: on status 0 the block's values
// are written into xml/x5.xml the way the library writes a block it
// received (100 values, records from the front, the rest empty); on any
// other status the file is left alone. A block may instead throw the
// library's error. Every command is logged.
//
//   test::ScriptedLock& lock = gate.Lock();   // test::ScriptedLockInGate gate;
//   lock.recordBlocks = {{0, NumberedRecords(1, 25)}, {11}};

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/store/LockGate.h"

namespace orvo::test {

// Record number, user id, time text, open type: the texts as they stand in
// the file.
using RecordValues = std::array<std::string, 4>;

struct ScriptedBlock {
  ScriptedBlock(std::uint8_t s, std::vector<RecordValues> r = {}, std::string e = {})
      : status(s), records(std::move(r)), libraryError(std::move(e)) {}
  std::uint8_t status;
  std::vector<RecordValues> records;
  // When not empty, the read throws this as the library's reason (the block
  // did not reach the exchange file).
  std::string libraryError;
};

// The (machine id, first record number) of a record read.
struct RecordRequest {
  std::uint8_t machineId;
  std::int32_t first;
  friend bool operator==(const RecordRequest&, const RecordRequest&) = default;
};

class ScriptedLock : public TLock {
 public:
  // Whether the link opens (the lock answers a wake-up).
  bool answers = true;
  std::deque<ScriptedBlock> recordBlocks;
  std::vector<RecordRequest> recordRequests;
  // Called after each record read, before it returns (a test acting in the
  // middle of a download).
  std::function<void()> afterRecordRead;
  // Every command, in order: "open", "close", "end", "read 1 from 0", ...
  std::vector<std::string> log;

  bool OpenConnection(const LinkSettings& link) override;
  void CloseConnection() noexcept override;
  void EndCommand(std::uint8_t machineId) override;
  DeviceStatus ReadRecord(std::uint8_t machineId, std::int32_t first) override;
  DeviceStatus DeleteRecord(std::uint8_t machineId, std::int32_t recordNo) override;
  DeviceStatus ReadUserInfo(std::uint8_t machineId, std::uint16_t first) override;
  DeviceStatus DeleteReg(std::uint8_t machineId, std::uint16_t userId, std::uint8_t userType) override;
  DeviceStatus ReadDateTime(std::uint8_t machineId, double& value) override;
  DeviceStatus SetDateTime(std::uint8_t machineId, double value) override;
  DeviceStatus ReadPeriod(std::uint8_t machineId, std::uint16_t& userId, TPeriodSet& periods) override;
  DeviceStatus SetPeriod(std::uint8_t machineId, std::uint16_t userId, const TPeriodSet& periods) override;

 private:
  // A command the test did not script: the test fails, the lock is silent.
  DeviceStatus Unscripted(const std::string& what);
};

// Puts a ScriptedLock into the program's lock gate while it lives; the lock
// that was there comes back when it goes.
class ScriptedLockInGate {
 public:
  ScriptedLockInGate();
  ~ScriptedLockInGate();
  ScriptedLockInGate(const ScriptedLockInGate&) = delete;
  ScriptedLockInGate& operator=(const ScriptedLockInGate&) = delete;

  ScriptedLock& Lock() { return *lock_; }

 private:
  ScriptedLock* lock_;
  std::unique_ptr<TLock> previous_;
};

// Records numbered first, first + step, ... with user 1000 + i, open type
// 1 + i % 7, and times a minute apart from 2024-03-04 08:00:00.
std::vector<RecordValues> NumberedRecords(int first, int count, int step = 1);

}  // namespace orvo::test
