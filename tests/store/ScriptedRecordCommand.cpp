/*
 * Stands in for the device library's record read. Each QX_ReadRecord call logs its request, takes
 * the next block that ScriptRecordBlocks scripted, and keeps that block's error text for
 * QX_LastError. Only a block with status 0 writes its records into the exchange file, as 100
 * values. A call with nothing scripted fails the test.
 */
#include "tests/store/ScriptedRecordCommand.h"

#include <gtest/gtest.h>

#include <deque>

#include "common/DateTimeValue.h"
#include "common/ExchangeFile.h"
#include "devlink/QXData.h"

namespace orvo::test {
namespace {

std::deque<ScriptedBlock> script;
std::vector<RecordRequest> requests;
std::string lastError;

}  // namespace

void ScriptRecordBlocks(std::vector<ScriptedBlock> blocks) {
  script.assign(blocks.begin(), blocks.end());
  requests.clear();
  lastError.clear();
}

const std::vector<RecordRequest>& RecordRequests() { return requests; }

std::vector<RecordValues> NumberedRecords(int first, int count, int step) {
  std::vector<RecordValues> records;
  const double start = ToDateTimeValue({2024, 3, 4, 8, 0, 0, 0});
  for (int i = 0; i < count; ++i) {
    // i / 1440.0 of a day is i minutes, so the third record (i = 2) is stamped 08:02:00.
    const std::string time = FormatDateTime(FromDateTimeValue(start + i / 1440.0));
    records.push_back({std::to_string(first + i * step), std::to_string(1000 + i), time,
                       std::to_string(1 + i % 7)});
  }
  return records;
}

}  // namespace orvo::test

using orvo::test::requests;
using orvo::test::script;

extern "C" uint8_t QX_ReadRecord(uint8_t machineId, int32_t firstRecordNo) {
  requests.push_back({machineId, firstRecordNo});
  if (script.empty()) {
    ADD_FAILURE() << "QX_ReadRecord called from " << firstRecordNo << " with no block scripted";
    return 8;
  }
  const orvo::test::ScriptedBlock block = script.front();
  script.pop_front();
  // The error text is set before the status check, so QX_LastError also describes a failed call.
  orvo::test::lastError = block.lastError;
  if (block.status != 0) return block.status;

  // 25 records of 4 fields fill the 100 slots. Records past the 25th are dropped, and unused slots
  // stay empty.
  std::vector<std::string> values(100);
  for (std::size_t k = 0; k < block.records.size() && k < 25; ++k)
    for (std::size_t i = 0; i < 4; ++i) values[k * 4 + i] = block.records[k][i];
  const std::vector<std::string> names{"recordno", "userid", "rectime", "backupno"};
  orvo::WriteExchangeFile("x5.xml", names, values);
  return 0;
}

extern "C" const char* QX_LastError(void) { return orvo::test::lastError.c_str(); }
