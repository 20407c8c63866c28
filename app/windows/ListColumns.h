#pragma once
// The columns the windows list the same way: records (Lock Record, Lock
// Report) and users with their periods (Period Query, Period Setting).

#include <vector>

#include "app/ui/QueryTableModel.h"

namespace orvo {

// Number, user id, name, sex, time, open type and the lock read; the Lock
// Report hides the number. The open type is wide enough for the longer
// English names ("Fingerprint and password").
inline std::vector<ColumnBinding> RecordColumns(bool showRecordNo) {
  return {{"recordNo", "record no", 60, showRecordNo},
          {"userid", "user id", 50},
          {"realName", "name", 80},
          {"userSex", "sex", 50},
          {"opTime", "optime", 150},
          {"openType", "open type", 150},
          {"lockName", "lock", 100}};
}

// User id, name and sex, then the three periods when asked for. A column
// without a title of its own shows its name ("userId", "period1" ...).
inline std::vector<ColumnBinding> PeriodUserColumns(int nameWidth, bool withPeriods) {
  std::vector<ColumnBinding> columns = {{"userId", "", 50}, {"realname", "name", nameWidth}, {"usersex", "sex", 50}};
  if (withPeriods)
    for (const char* period : {"period1", "period2", "period3"}) columns.push_back({period, "", 100});
  return columns;
}

}  // namespace orvo
