#include "app/store/UniPeriod.h"

#include <stdexcept>

#include "app/store/UniData.h"

namespace orvo {
namespace {

// Where the six digit pairs of a period text start: start hour, minute,
// second, end hour, minute, second.
constexpr std::size_t kPairAt[6] = {0, 3, 6, 9, 12, 15};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digit pairs of period text k (0 to 2) into their bytes of the set.
void PairsInto(const std::string& text, int k, TPeriodSet& set) {
  for (std::size_t j = 0; j < 6; ++j) {
    const std::size_t at = kPairAt[j];
    if (at + 1 >= text.size() || !IsDigit(text[at]) || !IsDigit(text[at + 1]))
      throw std::invalid_argument("the period \"" + text + "\" is not a time range hh:mm:ss~hh:mm:ss");
    set[static_cast<std::size_t>(6 * k) + j] = static_cast<std::uint8_t>((text[at] - '0') * 10 + (text[at + 1] - '0'));
  }
}

// Period text k (0 to 2) of a set.
std::string TextOf(const TPeriodSet& set, int k) {
  std::string text;
  for (std::size_t j = 0; j < 6; ++j) {
    if (j == 3) text += '~';
    else if (j > 0) text += ':';
    text += TwoDigits::Plain(set[static_cast<std::size_t>(6 * k) + j]);
  }
  return text;
}

}  // namespace

void TPeriod::Insert() {
  Data().ExecuteSQL("insert into ORVO_PERIOD(userId,period1,period2,period3) values(" + std::to_string(userId) +
                    "," + QuoteText(period1) + "," + QuoteText(period2) + "," + QuoteText(period3) + ")");
}

namespace {
// This PC's marks.
std::string OwnMarks() { return "ORVO_PERIODMARK.station=" + QuoteText(Data().Station()); }
}  // namespace

std::string TPeriod::SelectedCondition() {
  return "ORVO_PERIOD.userId in (select ORVO_PERIODMARK.userId from ORVO_PERIODMARK where " + OwnMarks() + ")";
}

// A user is marked once, and only while the list holds periods of the user.
void TPeriod::Select() {
  const std::string id = std::to_string(userId);
  Data().ExecuteSQL("insert into ORVO_PERIODMARK(station,userId) select " + QuoteText(Data().Station()) + "," +
                    id + " from ORVO_PERIOD where ORVO_PERIOD.userId=" + id +
                    " and not exists (select 1 from ORVO_PERIODMARK where " + OwnMarks() +
                    " and ORVO_PERIODMARK.userId=" + id + ") limit 1");
}

void TPeriod::Unselect() {
  Data().ExecuteSQL("delete from ORVO_PERIODMARK where " + OwnMarks() +
                    " and ORVO_PERIODMARK.userId=" + std::to_string(userId));
}

void TPeriod::UnselectAll() { Data().ExecuteSQL("delete from ORVO_PERIODMARK where " + OwnMarks()); }

void TPeriod::Query(const std::string& condition, db::Query& target) {
  std::string sql =
      "select ORVO_PERIOD.userid,ORVO_USERINFO.realname,ORVO_USERINFO.usersex,ORVO_PERIOD.period1,"
      "ORVO_PERIOD.period2,ORVO_PERIOD.period3 from ORVO_PERIOD left join ORVO_USERINFO on "
      "ORVO_PERIOD.userId=ORVO_USERINFO.userName";
  if (!condition.empty()) sql += " where " + condition;
  sql += " order by ORVO_PERIOD.userId";
  Data().OpenQuery(sql, target);
}

DeviceStatus TPeriod::DownloadRange(db::Query& target, std::uint16_t first, std::uint16_t last,
                                    const TPeriodProgressProc& onProgress) {
  if (first > last) throw std::invalid_argument("a period download needs its first id not above its last");
  // Emptied before the lock is contacted: a lock that cannot be reached
  // leaves an empty list, never an old one that looks new.
  Data().ExecuteSQL("Delete from ORVO_PERIOD");

  DeviceStatus status = kStatusConnectionFailed;
  {
    TLinkSession link;
    if (link.Connected()) {
      TPeriodDownloadProgress progress;
      progress.total = last - first + 1;
      // An int runs past 65535, where a 16-bit id would wrap to 0.
      for (int id = first; id <= last; ++id) {
        userId = static_cast<std::uint16_t>(id);
        status = ReadFromLock(link);
        progress.userId = static_cast<std::uint16_t>(id);
        ++progress.done;
        if (status == kStatusSuccess) ++progress.found;
        if (onProgress && !onProgress(progress)) break;
      }
    }
  }
  Query("", target);
  // One period read is enough: the list shows what came.
  return target.RowCount() > 0 ? kStatusSuccess : status;
}

DeviceStatus TPeriod::ReadFromLock(TLinkSession& link) {
  std::uint16_t id = userId;
  TPeriodSet set{};
  const DeviceStatus status = link.ReadPeriod(id, set);
  if (status != kStatusSuccess) return status;
  // Stored under the id the lock answered for.
  userId = id;
  SetPeriods(set);
  Insert();
  return status;
}

DeviceStatus TPeriod::WriteToLock() {
  const TPeriodSet set = PeriodSet();
  TLinkSession link;
  if (!link.Connected()) return kStatusConnectionFailed;
  return link.SetPeriod(userId, set);
}

TPeriodSet TPeriod::PeriodSet() const {
  TPeriodSet set{};
  PairsInto(period1, 0, set);
  PairsInto(period2, 1, set);
  PairsInto(period3, 2, set);
  return set;
}

void TPeriod::SetPeriods(const TPeriodSet& set) {
  period1 = TextOf(set, 0);
  period2 = TextOf(set, 1);
  period3 = TextOf(set, 2);
}

DeviceStatus ReadLockPeriods(TPeriodSet& set) {
  TLinkSession link;
  if (!link.Connected()) return kStatusConnectionFailed;
  std::uint16_t id = 0;
  TPeriodSet read{};
  DeviceStatus status = link.ReadPeriod(id, read);
  // The lock is given a second chance, with the same request.
  if (status != kStatusSuccess) {
    id = 0;
    status = link.ReadPeriod(id, read);
  }
  if (status == kStatusSuccess) set = read;
  return status;
}

}  // namespace orvo
