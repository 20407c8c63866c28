#pragma once
// The lock gate: the one way the program reaches the lock. An operation
// holds the link through a TLinkSession, which opens it with the link
// settings when it is made and closes it on every way out; while one
// session holds the link the gate refuses another (TLockGateBusy), so
// nothing can close the port under a running download. The gate remembers
// whether the last link opened, which the windows report to the main
// window's status bar through the link-state channel of app/ui.
//
// A session that works with what the program folder keeps (the exchange
// files, the working records, the remembered numbers) also holds the folder
// (FolderHold.h), so that a second process on the same folder is refused
// before either changes anything; an operation of several links (a batch
// of period writes, a check before a clear) holds it across all of its
// links with a TLockOperation. The link test and the clock keep nothing in
// the folder and do without.
//
// Only this module calls QXData. The commands go through a TLock, which
// sends them through libQXData; a test puts a scripted lock in its place.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/store/ConfigFile.h"
#include "app/store/DeviceStatus.h"
#include "app/store/FolderHold.h"

namespace orvo {

// Three daily periods: start hour, minute, second, end hour, minute,
// second, each period after the other, plain binary.
using TPeriodSet = std::array<std::uint8_t, 18>;

// The lock's commands as the program sends them. Each returns the lock's
// DeviceStatus; one that could not complete inside the device library (an
// exchange file that could not be written) throws std::runtime_error with
// the library's reason instead.
class TLock {
 public:
  virtual ~TLock() = default;

  // True when the lock answered a wake-up.
  virtual bool OpenConnection(const LinkSettings& link) = 0;
  // After an OpenConnection that gave false: why the port did not open, as
  // an errno value (EBUSY: another program holds it), or 0 when it opened
  // and the lock stayed silent.
  virtual int PortError() const { return 0; }
  virtual void CloseConnection() noexcept = 0;
  // Ends a series of record reads.
  virtual void EndCommand(std::uint8_t machineId) = 0;

  // On 0 the block waits in xml/x5.xml.
  virtual DeviceStatus ReadRecord(std::uint8_t machineId, std::int32_t first) = 0;
  // Erases the lock's records (0: all of them).
  virtual DeviceStatus DeleteRecord(std::uint8_t machineId, std::int32_t recordNo) = 0;
  // On 0 up to 50 users wait in xml/x12.xml.
  virtual DeviceStatus ReadUserInfo(std::uint8_t machineId, std::uint16_t first) = 0;
  virtual DeviceStatus DeleteReg(std::uint8_t machineId, std::uint16_t userId,
                                 std::uint8_t userType) = 0;
  // Clock values are days since 1899-12-30, as the library takes them.
  virtual DeviceStatus ReadDateTime(std::uint8_t machineId, double& value) = 0;
  virtual DeviceStatus SetDateTime(std::uint8_t machineId, double value) = 0;
  // userId in: the id asked for; out on 0: the id the lock answered for.
  virtual DeviceStatus ReadPeriod(std::uint8_t machineId, std::uint16_t& userId,
                                  TPeriodSet& periods) = 0;
  virtual DeviceStatus SetPeriod(std::uint8_t machineId, std::uint16_t userId,
                                 const TPeriodSet& periods) = 0;
};

// The lock over libQXData.
std::unique_ptr<TLock> MakeQXDataLock();

// A second operation asked for the link while one holds it.
class TLockGateBusy : public std::logic_error {
 public:
  TLockGateBusy() : std::logic_error("the lock is busy with another operation") {}
};

class TLockGate {
 public:
  explicit TLockGate(std::unique_ptr<TLock> lock);

  // Whether an operation holds the link.
  bool Busy() const { return held_; }

  // Puts another lock in the gate (a test's scripted lock) and gives back
  // the one that was there. Not while the link is held.
  std::unique_ptr<TLock> Replace(std::unique_ptr<TLock> lock);

  // Whether the link opened the last time an operation asked for it, since
  // ForgetLinkState; none when no operation asked since.
  std::optional<bool> LinkState() const { return linkState_; }
  void ForgetLinkState() { linkState_.reset(); }
  // Sets what LinkState reports (an operation over several links reports
  // the one of the program's link settings).
  void SetLinkState(bool opened) { linkState_ = opened; }

  // Why the last link that did not open failed: the port's errno value
  // (EBUSY: another program holds the port), or 0 when the port opened and
  // the lock did not answer, or when the last link opened.
  int LastPortError() const { return portError_; }

 private:
  friend class TLinkSession;
  friend class TLockOperation;

  std::unique_ptr<TLock> lock_;
  bool held_ = false;
  // The folder's hold, shared by the nested operations of this process.
  std::unique_ptr<TFolderHold> folder_;
  int folderHolds_ = 0;
  std::optional<bool> linkState_;
  int portError_ = 0;
};

// The program's gate, over libQXData until a test replaces its lock.
TLockGate& LockGate();

// One lock operation's hold on the program folder's exchange files, for
// as long as it lives: taken before the operation changes anything, it
// refuses (TLockInUse) when another process works with the lock from the
// same folder. Operations of this process nest: a link session inside an
// operation shares its hold.
class TLockOperation {
 public:
  TLockOperation();
  ~TLockOperation();
  TLockOperation(const TLockOperation&) = delete;
  TLockOperation& operator=(const TLockOperation&) = delete;

 private:
  TLockGate& gate_;
};

// Whether a link session holds the program folder (TLockOperation).
enum class TFolderUse { Hold, None };

// One operation's hold on the link. Made, it opens the link (the link
// settings in memory unless others are given); gone, it closes it
// (SafeCloseConnection: a failure to close goes unreported). Throws
// TLockGateBusy when another session of this process holds the link, and,
// holding the folder, TLockInUse when another process holds it (neither
// opens the link then). The commands go to the
// session's machine id, and only while the link is open; a command that the
// lock answers with "connection failed" counts as a link that did not open.
class TLinkSession {
 public:
  TLinkSession();
  explicit TLinkSession(const LinkSettings& link, TFolderUse folder = TFolderUse::Hold);
  explicit TLinkSession(TFolderUse folder);
  ~TLinkSession();
  TLinkSession(const TLinkSession&) = delete;
  TLinkSession& operator=(const TLinkSession&) = delete;

  bool Connected() const { return connected_; }
  const LinkSettings& Link() const { return link_; }

  void EndCommand();
  DeviceStatus ReadRecord(std::int32_t first);
  DeviceStatus DeleteRecord(std::int32_t recordNo);
  DeviceStatus ReadUserInfo(std::uint16_t first);
  DeviceStatus DeleteReg(std::uint16_t userId, std::uint8_t userType);
  DeviceStatus ReadDateTime(double& value);
  DeviceStatus SetDateTime(double value);
  DeviceStatus ReadPeriod(std::uint16_t& userId, TPeriodSet& periods);
  DeviceStatus SetPeriod(std::uint16_t userId, const TPeriodSet& periods);

 private:
  TLock& Lock();
  DeviceStatus Noted(DeviceStatus status);

  TLockGate& gate_;
  LinkSettings link_;
  std::optional<TLockOperation> operation_;
  bool connected_ = false;
};

// Opens the link with these settings and closes it again: whether the lock
// answered.
bool TestLink(const LinkSettings& link);

// Sends the protocol log of the rest of this run to `file` (appended, after
// a header line), whatever QXData.ini's [trace] says; an empty name
// switches it off. Throws std::runtime_error with the reason when the file
// cannot be written.
void TraceProtocolTo(const std::string& file);

}  // namespace orvo
