#pragma once
// A test double of QXData's record command, for the record store's tests.
// It stands for QX_ReadRecord and QX_LastError of libQXData.so: the test
// program defines both, so the store calls these instead of the library's.
// Each QX_ReadRecord call takes the next scripted block: on status 0 it
// writes the block's values into xml/x5.xml the way the library writes a
// block it received (100 values, records from the front, the rest empty),
// on any other status it leaves the file alone; QX_LastError then gives the
// block's library error text.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::test {

// Record number, user id, time text, open type: the texts as they stand in
// the file.
using RecordValues = std::array<std::string, 4>;

struct ScriptedBlock {
  ScriptedBlock(std::uint8_t s, std::vector<RecordValues> r = {}, std::string e = {})
      : status(s), records(std::move(r)), lastError(std::move(e)) {}
  std::uint8_t status;
  std::vector<RecordValues> records;
  std::string lastError;  // QX_LastError after this call
};

// Replaces the script; clears the requests seen.
void ScriptRecordBlocks(std::vector<ScriptedBlock> blocks);

// The (machine id, first record number) of every QX_ReadRecord call.
struct RecordRequest {
  std::uint8_t machineId;
  std::int32_t first;
  friend bool operator==(const RecordRequest&, const RecordRequest&) = default;
};
const std::vector<RecordRequest>& RecordRequests();

// Records numbered first, first + step, ... with user 1000 + i, open type
// 1 + i % 7, and times a minute apart from 2024-03-04 08:00:00.
std::vector<RecordValues> NumberedRecords(int first, int count, int step = 1);

}  // namespace orvo::test
