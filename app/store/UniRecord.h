#pragma once
// The store of the lock's unlock records. A download reads the lock block
// after block (up to 25 records each, handed over in xml/x5.xml) into the
// working table ORVO_RECORD, which holds the latest download only; the
// backup table ORVO_BACKUPRECORD keeps every distinct record ever read.
// The working table's rows are this PC's (its station, TData::Station()):
// PCs that share a database server each keep, list and empty their own,
// while the backup is the site's.
//
// A TRecord is a scratch object: one serves one operation or one whole
// download, since each block's next start number comes from the last
// record the object read.

#include <QDateTime>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/store/DeviceStatus.h"
#include "db/Database.h"

namespace orvo {

class TLinkSession;

// The database refused to store a record that the lock delivered. The
// download must not end as a success then: the record would be missing from
// the working table and from the backup.
// It keeps the database's code and cause.
class TRecordNotStored : public db::Error {
 public:
  using db::Error::Error;
};

// The backup of a download did not complete: nothing of it was kept.
class TBackupFailed : public db::Error {
 public:
  using db::Error::Error;
};

class TRecord {
 public:
  // The record the object holds: the last one read, or the one to store.
  std::int32_t recordNo = 0;
  std::uint16_t userId = 0;  // the lock's user number (ORVO_USERINFO.userName)
  std::uint8_t openType = 0;
  std::int32_t lockId = 0;  // the lock it was read from (ORVO_LOCK.lockId)
  // The lock's own wall-clock time, without a time zone (Qt::UTC is used
  // only so that no daylight-saving gap can move it).
  QDateTime opTime = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);

  // Empties this PC's working rows. Throws db::Error when the database refuses:
  // a download must not add to rows it did not read.
  void DeleteAllRecords();

  // Reads one block from first on over the open link and stores its
  // records in the working table, all in one transaction. Returns the lock's DeviceStatus: 0, or 11
  // once a record numbered upper was stored; any other status stores nothing
  // and gives next = first. On 0 and 11, next = the number after the last
  // record stored (after the object's previous record when the block held
  // none) and stored = how many records the block held.
  //
  // Throws (keeping the records stored before the failure): TRecordNotStored
  // when the database refuses a record; std::runtime_error naming the file
  // when the exchange file cannot be read or the library could not write it,
  // or naming the value when a number or time in it is not valid.
  DeviceStatus ReadRecordBlock(TLinkSession& link, std::int32_t first, std::int32_t upper,
                               std::int32_t& next, int& stored);

  // The object's record into the working table; false when the database
  // refused it.
  bool InsertRecord();
  // A block's records into the working table (ReadRecordBlock); stored :=
  // how many. Throws TRecordNotStored naming the record refused, the
  // records before it stored.
  void StoreRecords(const std::vector<TRecord>& records, int& stored);

  // Whether the record's time is the lock's "invalid time" (RecTime.h).
  bool HasInvalidTime() const;

  // The object's record into the backup table unless a record with the same
  // user, time and open type is there already (the record number does not
  // count, except between records with an invalid time: each of those is
  // kept). Whether it was added; throws db::Error when the database
  // refuses it.
  bool BackupRecord();

  // Erases every record in the lock, in a link of its own: 2 when the link
  // did not open, otherwise the lock's status.
  DeviceStatus ClearLockRecords();
  // The same over a link already open (the one a check just used).
  DeviceStatus ClearLockRecords(TLinkSession& link);

  // Deletes the backup rows meeting condition, or every row when it is
  // empty. The condition is SQL the caller built from integers and quoted
  // texts only.
  void DeleteBackupRecords(const std::string& condition);
  // Deletes exactly the backup rows that OpenBackupList(condition) lists,
  // each by its own row, in one transaction, however many they are: a row
  // outside the list stays even when it shares a record number with a
  // listed one (the lock numbers its records from 1 again after they are
  // erased). The condition is SQL as for OpenBackupList. Returns the number
  // of rows deleted, or -1 when the database refused (then none was). With
  // most at 0 or above, more rows than most meeting the condition delete
  // none and give kMoreThanListed.
  static constexpr std::int64_t kMoreThanListed = -2;
  std::int64_t DeleteBackupList(const std::string& condition, std::int64_t most = -1);
  // A list shown stays what it was while the table goes on: other PCs and
  // orvo-cli add records, users are renamed. This is the condition that
  // finds exactly the rows OpenBackupList lists if opened now with
  // condition and, when name is not empty, the name search
  // (NameContains on ORVO_USERINFO.realname), also when asked later: the
  // rows up to the last backup row there is now and, with a name, those of
  // the users whose names hold it now. Ask for it before the list opens.
  // On a server a record whose transaction began before and ended after
  // may still come under that last row: deleting with most = the rows
  // listed refuses then.
  std::string ListedBackupRows(const std::string& condition, const QString& name);

  // This PC's working list in the order the rows were stored (limit 0 =
  // every row) and the backup list (newest first, condition as above),
  // opened in query; the statement becomes the
  // query's first SQL line. Columns: recordNo, userId, realname, usersex,
  // opTime, openType (the open type's name in the current language).
  void OpenRecordList(db::Query& query, std::uint32_t limit);
  // The working list kept up with a download: the records stored since
  // listedThrough (a row id of the working table) are added to the open
  // list without opening and counting it again; with listedThrough below 0
  // the list is opened anew. listedThrough := the last row id now listed.
  void ExtendRecordList(db::Query& list, std::int64_t& listedThrough);
  // The backup rows of condition with their users, open types and lock
  // names, newest first.
  void OpenBackupList(const std::string& condition, db::Query& query);
  // The condition that keeps a backup list to one lock's records.
  static std::string BackupOfLock(std::int32_t lockId);
};

// Whether the lock holds records that were never downloaded: any numbered
// from the current lock's remembered next number on (from 0 when none is
// remembered). One block read over a link of its own tells,
// ended with the end frame as a download ends; nothing is stored. Returns 2
// when the link did not open, else 0 with `undownloaded` set from the
// lock's answer. When the lock answers with another status `undownloaded`
// is true (what cannot be known is taken to be at stake) and that status is
// returned. Throws std::runtime_error naming the file when the block did
// not reach the exchange file.
DeviceStatus CheckUndownloadedRecords(bool& undownloaded);
// The same check over a link already open, so that a clear can follow on
// it; `undownloaded` := how many records the block brought (the lock
// cannot count them cheaply: a full block of 25 means at
// least that many). On a status other than 0 it is -1 (unknown).
DeviceStatus CountUndownloadedRecords(TLinkSession& link, int& undownloaded);

// How many of this PC's working records have an invalid time.
int CountInvalidTimes();

// Copies every record of the working table that the backup table does not
// hold yet, in one transaction; returns how many were new. Throws
// TBackupFailed (the database's reason in its text) when any of them cannot
// be stored: then none is kept.
int BackupAllRecords();

}  // namespace orvo
