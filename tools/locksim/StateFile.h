#pragma once
// The lock's state on disk, in two plain text files beside each other, each
// written beside and renamed into place, so a reader never sees half a file:
//
// FILE, everything but the record log (small, saved at every change):
//
//   orvo-locksim-state 1
//   clock-offset <seconds the lock's clock is ahead of the PC's, may be negative>
//   user <id 1-65535> <limit byte> <user type 1-15> <password number> <fingerprint>
//   period <id, 0 = the whole lock> <hh:mm:ss-hh:mm:ss> <hh:mm:ss-hh:mm:ss> <hh:mm:ss-hh:mm:ss>
//   end
//
//   The fingerprint is "-" for none or 676 hexadecimal digits (338 bytes).
//   user and period lines may repeat; a period line names 0 or a user.
//
// FILE.records, the record log (large, saved only when the log changes):
//
//   orvo-locksim-records 1
//   count <number of record lines>
//   <record number> <user id> <open type> <yyyy-mm-dd> <hh:mm:ss>
//   ...
//   end
//
//   Record numbers rise from line to line; times are valid dates from 2000
//   to 2255.
//
// FILE.new, events a running lock makes (SIGHUP makes it read them): the
// record log's format; the lock numbers the events itself, on from its last
// record (from 1 when its log is empty), whatever numbers the file gives.
//
// In all files blank lines and lines starting with # are skipped, and
// fields are separated by single spaces.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/locksim/LockState.h"

namespace orvo::locksim {

// A state file that cannot be read; the text names the file and line.
struct StateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string FormatSettings(const LockState& state);
std::string FormatRecords(const std::vector<Record>& records);

// Throw StateError, naming `source` and the line.
void ParseSettings(std::string_view text, const std::string& source, LockState& state);
void ParseRecords(std::string_view text, const std::string& source, std::vector<Record>& records);

class StateFile {
 public:
  explicit StateFile(std::filesystem::path path);

  bool Exists() const;
  LockState Load() const;

  // Saves the parts that changed. Throws std::runtime_error.
  void Save(const LockState& state, bool records, bool settings) const;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path RecordsPath() const;
  std::filesystem::path NewRecordsPath() const;

  // The events waiting in FILE.new; none when there is no such file. Throws
  // StateError.
  std::vector<Record> LoadNewRecords() const;
  void RemoveNewRecords() const;

 private:
  std::filesystem::path path_;
};

}  // namespace orvo::locksim
