/*
 * Reads and writes the Orvo.ini keys through one IniFile, each accessor naming its section and key
 * and narrowing the integer to the width its caller keeps. Defaults come from LinkSettings and the
 * class constants, and a read of a missing key gives them back.
 */
#include "app/store/ConfigFile.h"

#include <QString>
#include <QSysInfo>

#include <algorithm>

#include "common/ProgramDir.h"

namespace orvo {

TConfigFile::TConfigFile(std::filesystem::path path) : ini_(std::move(path)) {}

std::filesystem::path TConfigFile::DatabasePath() const {
  const std::string path = ini_.ReadString("db", "dbpath", "");
  // An empty or missing dbpath falls back to the database file in the site folder; any other value
  // is used as it stands, without being joined to the site folder.
  if (path.empty()) return SiteDir() / "Orvo_Data.mdb";
  return std::filesystem::path(path);
}

std::string TConfigFile::DatabaseKey() const {
  return ini_.ReadString("db", "password", kDefaultDatabaseKey);
}

std::string TConfigFile::DatabaseServer() const { return ini_.ReadString("db", "server", ""); }

std::optional<std::string> TConfigFile::ServerPassword() const {
  // HasKey tells an absent password from an empty one: an empty value comes back as an empty
  // string, not nullopt.
  if (!ini_.HasKey("db", "password")) return std::nullopt;
  return ini_.ReadString("db", "password", "");
}

std::string TConfigFile::Station(bool onServer) const {
  // A station key wins over the host name, even when its value is empty.
  if (ini_.HasKey("db", "station")) return ini_.ReadString("db", "station", "");
  return onServer ? QSysInfo::machineHostName().toStdString() : std::string();
}

std::uint8_t TConfigFile::ReadLanguageChoice() const {
  // The cast keeps the low byte: a choice of 256 reads as 0.
  return static_cast<std::uint8_t>(ini_.ReadInteger("Language", "choice", 0));
}

void TConfigFile::WriteLanguageChoice(std::uint8_t choice) {
  ini_.WriteInteger("Language", "choice", choice);
}

LinkSettings TConfigFile::ReadLinkSettings() const {
  // Each missing key takes the field's default from a LinkSettings built with its defaults.
  const LinkSettings defaults;
  LinkSettings s;
  s.port = static_cast<std::uint8_t>(ini_.ReadInteger("Sys", "port", defaults.port));
  s.baudRate = static_cast<std::int32_t>(ini_.ReadInteger("Sys", "baud", defaults.baudRate));
  s.machineId = static_cast<std::uint8_t>(ini_.ReadInteger("Sys", "dn", defaults.machineId));
  return s;
}

void TConfigFile::WriteLinkSettings(const LinkSettings& s) {
  ini_.WriteInteger("Sys", "port", s.port);
  ini_.WriteInteger("Sys", "baud", s.baudRate);
  ini_.WriteInteger("Sys", "dn", s.machineId);
}

std::uint16_t TConfigFile::ReadLockType() const {
  return static_cast<std::uint16_t>(ini_.ReadInteger("Sys", "lock", kDefaultLockType));
}

void TConfigFile::WriteLockType(std::uint16_t code) { ini_.WriteInteger("Sys", "lock", code); }

std::string TConfigFile::ReadCurrentLockName() const { return ini_.ReadString("Sys", "lockname", ""); }

void TConfigFile::WriteCurrentLockName(const std::string& name) { ini_.WriteString("Sys", "lockname", name); }

int TConfigFile::ReadClockWarnMinutes() const {
  // A site that wants no warning writes a huge number: ten years is as
  // good as any larger one, and keeps the seconds within reach.
  constexpr std::int64_t kMostMinutes = 10LL * 366 * 24 * 60;
  const std::int64_t minutes = ini_.ReadInteger("clock", "warn_minutes", kDefaultClockWarnMinutes);
  // A negative value falls back to the default of 2; the cap of ten years is 5,270,400 minutes,
  // which fits an int.
  if (minutes < 0) return kDefaultClockWarnMinutes;
  return static_cast<int>(std::min(minutes, kMostMinutes));
}

std::string TConfigFile::ReadLastRecord(std::uint8_t machineId) const {
  return ini_.ReadString("lockrc", std::to_string(machineId), "");
}

void TConfigFile::WriteLastRecord(std::uint8_t machineId, std::int64_t nextRecordNo) {
  ini_.WriteInteger("lockrc", std::to_string(machineId), nextRecordNo);
}

}  // namespace orvo
