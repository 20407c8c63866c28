#pragma once
// Orvo.ini, the program's own settings file beside the executable. Every key
// the program reads or writes is here, with its default and the width the
// program holds it in; a value wider than that width keeps its low bits (a
// port of 257 is port 1). A missing file or key, or an integer that is not a
// number, reads as the default; the first write creates the file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/store/LockTypes.h"
#include "common/IniFile.h"

namespace orvo {

// The serial port number (1 = COM1), baud rate and machine id of the lock.
// The defaults are those of a program without Orvo.ini: COM1, 19200 baud,
// machine id 1.
struct LinkSettings {
  std::uint8_t port = 1;
  std::int32_t baudRate = 19200;
  std::uint8_t machineId = 1;

  friend bool operator==(const LinkSettings&, const LinkSettings&) = default;
};

class TConfigFile {
 public:
  explicit TConfigFile(std::filesystem::path path);

  const std::filesystem::path& Path() const { return ini_.Path(); }

  // [db] dbpath; an empty value means Orvo_Data.mdb in the site folder.
  std::filesystem::path DatabasePath() const;
  // [db] password: the database key. Read only; the program never writes,
  // shows or logs it.
  std::string DatabaseKey() const;

  // [db] server: a PostgreSQL connection text (libpq's key=value form or a
  // URI) when the site shares a database server; empty for the local file.
  std::string DatabaseServer() const;
  // [db] password for the server, only when Orvo.ini has one: otherwise the
  // server's password comes from libpq's own sources (PGPASSWORD, ~/.pgpass,
  // the service file).
  std::optional<std::string> ServerPassword() const;
  // [db] station: the name under which this PC keeps its own downloaded
  // records when PCs share a server. Without one it is the PC's host name on
  // a server, and empty on the local file.
  std::string Station(bool onServer) const;

  // [Language] choice: 0 Chinese, any other value English.
  std::uint8_t ReadLanguageChoice() const;
  void WriteLanguageChoice(std::uint8_t choice);

  // [Sys] port, baud, dn.
  LinkSettings ReadLinkSettings() const;
  void WriteLinkSettings(const LinkSettings& settings);

  // [Sys] lockname: this PC's current lock (ORVO_LOCK.lockName); empty in
  // the settings of a version without named locks.
  std::string ReadCurrentLockName() const;
  void WriteCurrentLockName(const std::string& name);

  // [Sys] lock: the lock type code (LockTypes.h).
  std::uint16_t ReadLockType() const;
  void WriteLockType(std::uint16_t code);

  // [lockrc] <machine id>: the record number the next download of that lock
  // would start from, as text (empty when none was stored). Read once, when
  // a site of the version without named locks gets its locks: since then
  // each lock remembers its own number in the database.
  std::string ReadLastRecord(std::uint8_t machineId) const;
  void WriteLastRecord(std::uint8_t machineId, std::int64_t nextRecordNo);

  // [clock] warn_minutes: how far the lock's clock may stray from the PC's
  // before a download says so; 0 says it always. A missing, bad or
  // negative value reads as the default.
  int ReadClockWarnMinutes() const;

  static constexpr const char* kDefaultDatabaseKey = "qorvex517";
  static constexpr int kDefaultClockWarnMinutes = 2;

 private:
  IniFile ini_;
};

}  // namespace orvo
