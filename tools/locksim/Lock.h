#pragma once
// The lock itself: answers every command of the protocol from its state and
// changes the state as the commands say. Faults, timing and the line are
// the simulator's business, not the lock's.

#include <cstdint>
#include <optional>

#include "tools/locksim/LockState.h"
#include "tools/locksim/Protocol.h"

namespace orvo::locksim {

// Reply data sizes, fixed per command: a refusal sends a block of zeros of
// the same size, so every reply to a command has the same length.
namespace reply_size {
constexpr std::size_t kWakeUp = 11;  // record count (3), user count (2), clock (6)
constexpr std::size_t kPassword = 10;
constexpr std::size_t kFinger = 3 + kFingerDataSize;
constexpr std::size_t kRecordSlot = 12;
constexpr std::size_t kRecordsPerBlock = 25;
constexpr std::size_t kUserEntry = 4;
constexpr std::size_t kUsersPerBlock = 50;
constexpr std::size_t kDateTime = 7;  // weekday + lock time
constexpr std::size_t kPeriod = 2 + kPeriodSetSize;
}  // namespace reply_size

class Lock {
 public:
  explicit Lock(LockState state);

  // The reply to a frame addressed to this lock; nothing for a command code
  // the lock does not know.
  std::optional<Reply> Handle(const Frame& frame);

  const LockState& State() const { return state_; }

  // New events of the lock, numbered on from its last record (from 1 when
  // the log is empty); their own numbers do not count.
  void AddRecords(const std::vector<Record>& records);

  // What a command changed since the last call, so the caller saves only
  // that: the record log, or the rest of the state.
  struct Changes {
    bool records = false;
    bool settings = false;
  };
  Changes TakeChanges();

 private:
  Reply WakeUp(const Frame& f) const;
  std::optional<Reply> ReadReg(const Frame& f) const;
  Reply DeleteReg(const Frame& f);
  Reply ReadRecord(const Frame& f) const;
  Reply DeleteRecord(const Frame& f);
  Reply ReadDateTime(const Frame& f) const;
  Reply ReadUserInfo(const Frame& f) const;
  Reply RegFinger(const Frame& f);
  Reply ClearReg(const Frame& f);
  Reply SetDateTime(const Frame& f);
  Reply SetPeriod(const Frame& f);
  Reply ReadPeriod(const Frame& f) const;

  std::uint8_t EnrolmentRefusal(std::uint16_t userId) const;
  void RemoveUser(std::uint16_t userId);
  bool IdInUse(std::uint16_t id) const { return id == 0 || state_.users.count(id) != 0; }

  LockState state_;
  Changes changes_;

  // The fingerprint enrolment in progress: three frames in a row. A refusal
  // of the first frame is repeated to the other two, since the sender only
  // looks at the last reply.
  struct Enrolment {
    std::uint16_t userId = 0;
    std::uint8_t code = 0;
    int framesSeen = 0;
    std::uint8_t refusal = status::kOk;
  };
  std::optional<Enrolment> enrolment_;
};

}  // namespace orvo::locksim
