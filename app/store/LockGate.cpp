/*
 * Implements the gate. TQXDataLock forwards each TLock command to its QXData function and passes
 * the status through Checked. The single TLockGate from LockGate() owns the lock, the held flag,
 * the shared folder hold and the last link state. A TLinkSession optionally takes a folder hold,
 * marks the gate held, opens the connection and records the outcome; its destructor closes the
 * connection and frees the gate. TLockOperation counts nested holds, so only the outermost one
 * takes and releases the TFolderHold.
 */
#include "app/store/LockGate.h"

#include <string>

#include "app/store/Settings.h"
#include "devlink/QXData.h"

// The store names the lock's statuses itself, so that nothing above it sees
// the device library; they must stay the library's.
static_assert(orvo::kStatusSuccess == QX_STATUS_SUCCESS && orvo::kStatusFail == QX_STATUS_FAIL &&
              orvo::kStatusConnectionFailed == QX_STATUS_CONNECTION_FAILED &&
              orvo::kStatusFingerFull == QX_STATUS_FINGER_FULL && orvo::kStatusNoUser == QX_STATUS_NO_USER &&
              orvo::kStatusFingerOccupied == QX_STATUS_FINGER_OCCUPIED &&
              orvo::kStatusUserOccupied == QX_STATUS_USER_OCCUPIED && orvo::kStatusTimeout == QX_STATUS_TIMEOUT &&
              orvo::kStatusInvalidPeriod == QX_STATUS_INVALID_PERIOD &&
              orvo::kStatusIdNotUsed == QX_STATUS_ID_NOT_USED && orvo::kStatusNoRecord == QX_STATUS_NO_RECORD);

namespace orvo {
namespace {

// A command that could not complete inside the library says why; a lock
// that itself answered 254 leaves the reason empty and is a plain status.
DeviceStatus Checked(std::uint8_t status) {
  // Only the library-error status is examined; every other byte, failures included, goes back to
  // the caller as a plain status.
  if (status == QX_STATUS_LIBRARY_ERROR) {
    const std::string why = QX_LastError();
    if (!why.empty()) throw std::runtime_error(why);
  }
  return status;
}

class TQXDataLock final : public TLock {
 public:
  // Any non-zero return counts as an open link.
  bool OpenConnection(const LinkSettings& link) override {
    return QX_OpenConnection(link.port, link.baudRate, link.machineId) != 0;
  }
  int PortError() const override { return QX_PortError(); }
  void CloseConnection() noexcept override { QX_CloseConnection(); }
  void EndCommand(std::uint8_t machineId) override { QX_EndCommand(machineId); }

  DeviceStatus ReadRecord(std::uint8_t machineId, std::int32_t first) override {
    return Checked(QX_ReadRecord(machineId, first));
  }
  DeviceStatus DeleteRecord(std::uint8_t machineId, std::int32_t recordNo) override {
    std::uint16_t count = 0;  // the lock's count of erased records; the program has no use for it
    return Checked(QX_DeleteRecord(machineId, recordNo, &count));
  }
  DeviceStatus ReadUserInfo(std::uint8_t machineId, std::uint16_t first) override {
    return Checked(QX_ReadUserInfo(machineId, first));
  }
  DeviceStatus DeleteReg(std::uint8_t machineId, std::uint16_t userId, std::uint8_t userType) override {
    return Checked(QX_DeleteReg(machineId, userId, userType));
  }
  DeviceStatus ReadDateTime(std::uint8_t machineId, double& value) override {
    return Checked(QX_ReadDateTime(machineId, &value));
  }
  DeviceStatus SetDateTime(std::uint8_t machineId, double value) override {
    return Checked(QX_SetDateTime(machineId, value));
  }
  DeviceStatus ReadPeriod(std::uint8_t machineId, std::uint16_t& userId, TPeriodSet& periods) override {
    return Checked(QX_ReadPeriod(machineId, &userId, periods.data()));
  }
  DeviceStatus SetPeriod(std::uint8_t machineId, std::uint16_t userId, const TPeriodSet& periods) override {
    return Checked(QX_SetPeriod(machineId, userId, periods.data()));
  }
};

}  // namespace

std::unique_ptr<TLock> MakeQXDataLock() { return std::make_unique<TQXDataLock>(); }

TLockGate::TLockGate(std::unique_ptr<TLock> lock) : lock_(std::move(lock)) {}

std::unique_ptr<TLock> TLockGate::Replace(std::unique_ptr<TLock> lock) {
  if (held_) throw TLockGateBusy();
  // The previous lock goes back to the caller, who then owns it. Refusing while held means a
  // running session never has its lock swapped out from under it.
  std::swap(lock, lock_);
  return lock;
}

TLockGate& LockGate() {
  // A function-local static, built on the first call and shared by every caller from then on.
  static TLockGate gate(MakeQXDataLock());
  return gate;
}

TLockOperation::TLockOperation() : gate_(LockGate()) {
  // Only the first operation in the process takes the folder lock. If TFolderHold throws, the
  // increment below never runs and the count stays 0.
  if (gate_.folderHolds_ == 0) gate_.folder_ = std::make_unique<TFolderHold>();
  ++gate_.folderHolds_;
}

TLockOperation::~TLockOperation() {
  // The last operation to end drops the hold, and closing its descriptor releases the flock.
  if (--gate_.folderHolds_ == 0) gate_.folder_.reset();
}

TLinkSession::TLinkSession() : TLinkSession(CurrentLink()) {}

TLinkSession::TLinkSession(TFolderUse folder) : TLinkSession(CurrentLink(), folder) {}

TLinkSession::TLinkSession(const LinkSettings& link, TFolderUse folder) : gate_(LockGate()), link_(link) {
  // This check comes before the folder is taken, so a busy gate throws without touching the hold
  // count.
  if (gate_.held_) throw TLockGateBusy();
  // The folder hold is taken before held_ is set, so a TLockInUse thrown here leaves the gate
  // free.
  if (folder == TFolderUse::Hold) operation_.emplace();
  gate_.held_ = true;
  // Cleared first, so a link that opens reports 0.
  gate_.portError_ = 0;
  try {
    connected_ = gate_.lock_->OpenConnection(link_);
    if (!connected_) gate_.portError_ = gate_.lock_->PortError();
  } catch (...) {
    connected_ = false;
  }
  // Recorded for every session, including those without a folder hold such as TestLink's.
  gate_.linkState_ = connected_;
}

TLinkSession::~TLinkSession() {
  // Called even when the open failed. It is noexcept, so the destructor cannot throw here.
  gate_.lock_->CloseConnection();
  gate_.held_ = false;
}

// A lock that answers "connection failed" itself has lost the link as
// surely as one that never answered.
DeviceStatus TLinkSession::Noted(DeviceStatus status) {
  // Only status 2 clears the link state; any other failure leaves it as opened.
  if (status == kStatusConnectionFailed) gate_.linkState_ = false;
  return status;
}

TLock& TLinkSession::Lock() {
  // Every command wrapper goes through here, so no command reaches the library on a link that did
  // not open.
  if (!connected_) throw std::logic_error("a command was sent to the lock without an open link");
  return *gate_.lock_;
}

// EndCommand returns no status, so it bypasses Noted.
void TLinkSession::EndCommand() { Lock().EndCommand(link_.machineId); }

DeviceStatus TLinkSession::ReadRecord(std::int32_t first) {
  return Noted(Lock().ReadRecord(link_.machineId, first));
}

DeviceStatus TLinkSession::DeleteRecord(std::int32_t recordNo) {
  return Noted(Lock().DeleteRecord(link_.machineId, recordNo));
}

DeviceStatus TLinkSession::ReadUserInfo(std::uint16_t first) {
  return Noted(Lock().ReadUserInfo(link_.machineId, first));
}

DeviceStatus TLinkSession::DeleteReg(std::uint16_t userId, std::uint8_t userType) {
  return Noted(Lock().DeleteReg(link_.machineId, userId, userType));
}

DeviceStatus TLinkSession::ReadDateTime(double& value) {
  return Noted(Lock().ReadDateTime(link_.machineId, value));
}

DeviceStatus TLinkSession::SetDateTime(double value) {
  return Noted(Lock().SetDateTime(link_.machineId, value));
}

DeviceStatus TLinkSession::ReadPeriod(std::uint16_t& userId, TPeriodSet& periods) {
  return Noted(Lock().ReadPeriod(link_.machineId, userId, periods));
}

DeviceStatus TLinkSession::SetPeriod(std::uint16_t userId, const TPeriodSet& periods) {
  return Noted(Lock().SetPeriod(link_.machineId, userId, periods));
}

// The temporary session opens the link, reads Connected and closes it at the end of this
// statement. Without a folder hold, it is never refused by another process's hold on the folder.
bool TestLink(const LinkSettings& link) { return TLinkSession(link, TFolderUse::None).Connected(); }

void TraceProtocolTo(const std::string& file) {
  // A zero return means the trace file could not be set; the library's last error gives the
  // reason.
  if (QX_SetTraceFile(file.c_str()) == 0) throw std::runtime_error(QX_LastError());
}

}  // namespace orvo
