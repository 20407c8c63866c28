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
#include <map>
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

// User number, limit byte, user type: the texts as they stand in x12.xml.
using UserValues = std::array<std::string, 3>;

struct ScriptedUserBlock {
  ScriptedUserBlock(std::uint8_t s, std::vector<UserValues> u = {}, std::string e = {})
      : status(s), users(std::move(u)), libraryError(std::move(e)) {}
  std::uint8_t status;
  std::vector<UserValues> users;  // written from the front, the rest empty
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
  // Whether the link opens (the lock answers a wake-up): the next of
  // openAnswers while there are any, else answers.
  bool answers = true;
  std::deque<bool> openAnswers;
  std::deque<ScriptedBlock> recordBlocks;
  std::vector<RecordRequest> recordRequests;
  // Called after each record read, before it returns (a test acting in the
  // middle of a download).
  std::function<void()> afterRecordRead;
  // Record deletes answer the next status.
  std::deque<DeviceStatus> deleteRecordAnswers;

  // User reads take the next block (x12.xml written on status 0); the
  // first user numbers asked for are kept.
  std::deque<ScriptedUserBlock> userBlocks;
  std::vector<std::uint16_t> userRequests;

  // Registration deletes answer the next status; the (user id, user type)
  // of each is kept.
  std::deque<DeviceStatus> deleteRegAnswers;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> deleteRegRequests;

  // The lock's clock, as days since 1899-12-30, and the status its reads
  // and settings answer (the clock changes only on 0). It starts at the
  // PC's clock, as a lock's that was set lately: a download then finds
  // nothing to say about it.
  double clock;
  DeviceStatus clockStatus = kStatusSuccess;

  // The periods the lock holds by id (0: the whole lock). A read of an id
  // without periods answers periodMissing; a read answers the next of
  // readPeriodAnswers instead while there are any (0 then reads the map).
  // A setting answers the next of setPeriodAnswers, 0 when there is none,
  // and on 0 stores the periods.
  std::map<std::uint16_t, TPeriodSet> periods;
  DeviceStatus periodMissing = kStatusIdNotUsed;
  std::deque<DeviceStatus> readPeriodAnswers;
  std::deque<DeviceStatus> setPeriodAnswers;
  std::vector<std::uint16_t> periodReads;
  std::vector<std::pair<std::uint16_t, TPeriodSet>> periodWrites;
  // Called after each period setting, before it returns.
  std::function<void()> afterPeriodWrite;

  // Every command, in order: "open 1 19200 1", "close", "end 1",
  // "read records 1 from 0", "delete records 1 from 0",
  // "read users 1 from 0", "delete user 1 300 2",
  // "read clock 1", "set clock 1", "read periods 1 of 5",
  // "set periods 1 of 5".
  std::vector<std::string> log;

  ScriptedLock();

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

// Stands for another process that works with the lock from this program
// folder: it holds the folder's lock (a flock of its own, on a descriptor of
// its own, as another process's would be) while it lives.
class OtherProcessHold {
 public:
  OtherProcessHold();
  ~OtherProcessHold();
  OtherProcessHold(const OtherProcessHold&) = delete;
  OtherProcessHold& operator=(const OtherProcessHold&) = delete;

 private:
  int fd_ = -1;
};

// Records numbered first, first + step, ... with user 1000 + i, open type
// 1 + i % 7, and times a minute apart from 2024-03-04 08:00:00.
std::vector<RecordValues> NumberedRecords(int first, int count, int step = 1);

}  // namespace orvo::test
