#include "tools/locksim/Lock.h"

#include <algorithm>
#include <utility>

namespace orvo::locksim {
namespace {

void PutU24(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void PutLockTime(Bytes& out, const LockTime& t) {
  std::uint8_t b[kLockTimeSize];
  WriteLockTime(t, b);
  out.insert(out.end(), b, b + kLockTimeSize);
}

Reply HeaderOnly(std::uint8_t code, std::uint8_t status, std::uint16_t value = 0) {
  return Reply{code, value, status, std::nullopt};
}

Reply WithData(std::uint8_t code, std::uint8_t status, Bytes data, std::size_t size,
               std::uint16_t value = 0) {
  data.resize(size, 0);  // empty slots after the last entry, or a refusal's zeros
  return Reply{code, value, status, std::move(data)};
}

std::uint16_t Saturate16(std::size_t n) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF));
}

}  // namespace

Lock::Lock(LockState state) : state_(std::move(state)) {}

void Lock::AddRecords(const std::vector<Record>& records) {
  auto& log = state_.records;
  for (Record r : records) {
    r.number = log.empty() ? 1 : log.back().number + 1;
    if (r.number > kMaxRecordNumber) break;  // the log is full: the lock makes no more
    log.push_back(r);
    changes_.records = true;
  }
}

Lock::Changes Lock::TakeChanges() { return std::exchange(changes_, Changes{}); }

std::optional<Reply> Lock::Handle(const Frame& f) {
  // An enrolment is three frames in a row; anything else in between ends it.
  if (f.code < code::kRegFinger1 || f.code > code::kRegFinger3) enrolment_.reset();
  switch (f.code) {
    case code::kWakeUp: return WakeUp(f);
    case code::kReadReg: return ReadReg(f);
    case code::kDeleteReg: return DeleteReg(f);
    case code::kReadRecord: return ReadRecord(f);
    case code::kDeleteRecord: return DeleteRecord(f);
    case code::kReadDateTime: return ReadDateTime(f);
    case code::kReadUserInfo: return ReadUserInfo(f);
    case code::kRegFinger1:
    case code::kRegFinger2:
    case code::kRegFinger3: return RegFinger(f);
    case code::kClearReg: return ClearReg(f);
    case code::kSetDateTime: return SetDateTime(f);
    case code::kSetPeriod: return SetPeriod(f);
    case code::kReadPeriod: return ReadPeriod(f);
    default: return std::nullopt;
  }
}

// Wake-up (byte 5 = 0) and end frame (byte 5 = 1) get the same answer: how
// much the lock holds and its clock, so the reply is never all zero.
Reply Lock::WakeUp(const Frame& f) const {
  Bytes d;
  PutU24(d, static_cast<std::uint32_t>(std::min<std::size_t>(state_.records.size(), 0xFFFFFF)));
  PutU16(d, Saturate16(state_.users.size()));
  PutLockTime(d, ClockTime(state_.clockOffset));
  return WithData(f.code, status::kOk, std::move(d), reply_size::kWakeUp);
}

// Byte 5 chooses the password (0) or the fingerprint (1). The block starts
// with the user id and limit byte; the password reply ends with the user
// type, the fingerprint reply carries the 338 template bytes (zeros when the
// user has no fingerprint).
std::optional<Reply> Lock::ReadReg(const Frame& f) const {
  const bool finger = f.params[2] == 1;
  if (f.params[2] > 1) return std::nullopt;
  const std::size_t size = finger ? reply_size::kFinger : reply_size::kPassword;
  const auto it = state_.users.find(f.Param16());
  if (it == state_.users.end()) return WithData(f.code, status::kNoUser, {}, size);
  const User& u = it->second;
  Bytes d;
  PutU16(d, it->first);
  d.push_back(u.limit);
  if (finger) {
    d.insert(d.end(), u.finger.begin(), u.finger.end());
  } else {
    d.push_back(0);
    d.push_back(0);
    PutU16(d, static_cast<std::uint16_t>(u.password >> 16));
    PutU16(d, static_cast<std::uint16_t>(u.password & 0xFFFF));
    d.push_back(u.type);
  }
  return WithData(f.code, status::kOk, std::move(d), size);
}

Reply Lock::DeleteReg(const Frame& f) {
  const std::uint16_t id = f.Param16();
  if (state_.users.count(id) == 0) return HeaderOnly(f.code, status::kNoUser);
  RemoveUser(id);
  return HeaderOnly(f.code, status::kOk);
}

// Up to 25 records from the requested number on; bytes 3-4 say how many.
Reply Lock::ReadRecord(const Frame& f) const {
  const auto& log = state_.records;
  const std::uint32_t from = f.Param24();
  auto it = std::lower_bound(log.begin(), log.end(), from,
                             [](const Record& r, std::uint32_t n) { return r.number < n; });
  const std::size_t count =
      std::min<std::size_t>(reply_size::kRecordsPerBlock, static_cast<std::size_t>(log.end() - it));
  if (count == 0)
    return WithData(f.code, status::kNoRecord, {}, reply_size::kRecordSlot * reply_size::kRecordsPerBlock);
  Bytes d;
  d.reserve(reply_size::kRecordSlot * reply_size::kRecordsPerBlock);
  for (std::size_t i = 0; i < count; ++i, ++it) {
    PutU24(d, it->number);
    PutU16(d, it->userId);
    d.push_back(it->openType);
    PutLockTime(d, it->time);
  }
  return WithData(f.code, status::kOk, std::move(d), reply_size::kRecordSlot * reply_size::kRecordsPerBlock,
                  static_cast<std::uint16_t>(count));
}

// Record number 0 erases the whole log; any other number erases the records
// before it, i.e. those a download up to that number has already fetched.
// Bytes 3-4 carry how many went (at most 65535).
Reply Lock::DeleteRecord(const Frame& f) {
  auto& log = state_.records;
  const std::uint32_t upTo = f.Param24();
  std::size_t erased = 0;
  if (upTo == 0) {
    erased = log.size();
    log.clear();
  } else {
    const auto end = std::lower_bound(log.begin(), log.end(), upTo,
                                      [](const Record& r, std::uint32_t n) { return r.number < n; });
    erased = static_cast<std::size_t>(end - log.begin());
    log.erase(log.begin(), end);
  }
  if (erased > 0) changes_.records = true;
  return HeaderOnly(f.code, status::kOk, Saturate16(erased));
}

Reply Lock::ReadDateTime(const Frame& f) const {
  const LockTime now = ClockTime(state_.clockOffset);
  Bytes d;
  d.push_back(static_cast<std::uint8_t>(Weekday(ToCivil(now))));
  PutLockTime(d, now);
  return WithData(f.code, status::kOk, std::move(d), reply_size::kDateTime);
}

// Up to 50 users from the requested id on, ascending; an empty list when
// there is none. Bytes 3-4 say how many.
Reply Lock::ReadUserInfo(const Frame& f) const {
  Bytes d;
  std::size_t count = 0;
  for (auto it = state_.users.lower_bound(f.Param16());
       it != state_.users.end() && count < reply_size::kUsersPerBlock; ++it, ++count) {
    PutU16(d, it->first);
    d.push_back(it->second.limit);
    d.push_back(it->second.type);
  }
  return WithData(f.code, status::kOk, std::move(d), reply_size::kUserEntry * reply_size::kUsersPerBlock,
                  static_cast<std::uint16_t>(count));
}

// Three 0xF5 frames: the first names the user and carries the enrolment
// code plus 8, the second and third are the further finger scans. The
// fingerprint is stored with the third. A user the lock does not know yet is
// created, with the enrolment code as limit byte (0 to 2; other codes make
// an ordinary user). A second or third frame out of turn fails with 1.
Reply Lock::RegFinger(const Frame& f) {
  if (f.code == code::kRegFinger1) {
    enrolment_ =
        Enrolment{f.Param16(), static_cast<std::uint8_t>(f.params[2] - 8), 1, EnrolmentRefusal(f.Param16())};
    return HeaderOnly(f.code, enrolment_->refusal);
  }

  const int expected = f.code == code::kRegFinger2 ? 1 : 2;
  if (!enrolment_ || enrolment_->framesSeen != expected) {
    enrolment_.reset();
    return HeaderOnly(f.code, status::kFailure);
  }
  if (f.code == code::kRegFinger2) {
    enrolment_->framesSeen = 2;
    return HeaderOnly(f.code, enrolment_->refusal);
  }

  const Enrolment e = *enrolment_;
  enrolment_.reset();
  if (e.refusal != status::kOk) return HeaderOnly(f.code, e.refusal);
  auto [it, created] = state_.users.try_emplace(e.userId);
  if (created) it->second.limit = e.code <= limit::kSenior ? e.code : limit::kOrdinary;
  it->second.finger = ScannedFinger(static_cast<std::uint64_t>(e.userId) << 8 | e.code);
  changes_.settings = true;
  return HeaderOnly(f.code, status::kOk);
}

std::uint8_t Lock::EnrolmentRefusal(std::uint16_t userId) const {
  if (userId == 0) return status::kFailure;
  const auto it = state_.users.find(userId);
  if (it != state_.users.end() && !it->second.finger.empty()) return status::kFingerOccupied;
  const auto fingers = std::count_if(state_.users.begin(), state_.users.end(),
                                     [](const auto& u) { return !u.second.finger.empty(); });
  if (static_cast<std::size_t>(fingers) >= kFingerCapacity) return status::kFingerStoreFull;
  return status::kOk;
}

Reply Lock::ClearReg(const Frame& f) {
  if (!state_.users.empty()) changes_.settings = true;
  state_.users.clear();
  // Only the lock-wide periods outlive the users.
  for (auto it = state_.periods.begin(); it != state_.periods.end();)
    it = it->first == 0 ? std::next(it) : state_.periods.erase(it);
  return HeaderOnly(f.code, status::kOk);
}

// Data: weekday (the lock works it out itself, so it is not checked), then
// the lock time. A time that is not a valid date and time is refused.
Reply Lock::SetDateTime(const Frame& f) {
  const LockTime t = ReadLockTime(&f.data[1]);
  if (!IsValid(t)) return HeaderOnly(f.code, status::kFailure);
  state_.clockOffset = ToSeconds(ToCivil(t)) - ToSeconds(LocalNow());
  changes_.settings = true;
  return HeaderOnly(f.code, status::kOk);
}

Reply Lock::SetPeriod(const Frame& f) {
  const std::uint16_t id = static_cast<std::uint16_t>(f.data[0] << 8 | f.data[1]);
  if (!IdInUse(id)) return HeaderOnly(f.code, status::kIdNotInUse);
  PeriodSet set;
  std::copy(f.data.begin() + 2, f.data.end(), set.begin());
  if (!IsValidPeriodSet(set)) return HeaderOnly(f.code, status::kInvalidPeriod);
  state_.periods[id] = set;
  changes_.settings = true;
  return HeaderOnly(f.code, status::kOk);
}

Reply Lock::ReadPeriod(const Frame& f) const {
  const std::uint16_t id = f.Param16();
  if (!IdInUse(id)) return WithData(f.code, status::kIdNotInUse, {}, reply_size::kPeriod);
  Bytes d;
  PutU16(d, id);
  if (const auto it = state_.periods.find(id); it != state_.periods.end())
    d.insert(d.end(), it->second.begin(), it->second.end());
  return WithData(f.code, status::kOk, std::move(d), reply_size::kPeriod);
}

void Lock::RemoveUser(std::uint16_t userId) {
  state_.users.erase(userId);
  state_.periods.erase(userId);
  changes_.settings = true;
}

}  // namespace orvo::locksim
