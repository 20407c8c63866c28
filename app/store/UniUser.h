#pragma once
// The store of the users. A TUser is at once one user's record and the
// store of the table ORVO_USERINFO: it keeps the table in step with the
// users registered in the lock (read in blocks of up to 50, handed over in
// xml/x12.xml), keeps the present mark (thetime) on every user the lock
// listed, inserts, loads, updates and deletes users, deletes a user's
// registration in the lock together with the row, decides whether a user
// may be deleted (the last administrator stays), and opens the user list.
//
// A TUser is a scratch object: the caller sets the fields an operation
// uses, calls it and lets the object go. Reading the lock overwrites the
// fields with each user read.
//
// A user is known by userName, the user's number in the lock (records and
// periods refer to it); userId is only the row's number. While
// ShiftUserNumbers is set, a number read from the lock is stored plus 1,
// and the lock is told the number as it gave it.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "app/store/DeviceStatus.h"
#include "db/Database.h"

namespace orvo {

class TLinkSession;

// The limit code the last-administrator rule protects; codes above it are
// always deletable.
inline constexpr std::uint8_t kLimitAdministrator = 1;

// The number a user of the lock is stored under, and back.
std::uint16_t StoredUserNumber(std::uint16_t lockNumber);
std::uint16_t LockUserNumber(std::uint16_t storedNumber);

// The condition of a user query from its two edits: the user number
// exactly, the name as a substring; either may be empty. None when the
// number is too long for any integer (the edit takes digits only).
std::optional<std::string> UserQueryCondition(const QString& userId, const QString& name);

class TUser {
 public:
  std::uint16_t userId = 0;    // the row's number: the largest plus 1
  std::uint16_t userName = 0;  // the user's number in the lock (stored form)
  QString realName;            // "N" for a user found in the lock and not yet named
  QString userSex;             // the shown text of the sex chosen
  std::uint32_t psd = 0;
  QString fingerMark;
  std::uint8_t userType = 0;   // ORVO_USERTYPE.typeid
  bool thetime = false;        // present: listed by the lock, or added here
  std::uint8_t limited = 0;    // ORVO_LIMITED.limitedid

  // Clears every user's present mark.
  void UnmarkAllUsers();
  // Whether a row holds userName.
  bool UserExists();
  // Loads userId, realName, userSex, psd, fingerMark and userType of
  // userName's row; without a row the object stays as it is. The mark and
  // the limit code are not loaded.
  void LoadUser();
  // Inserts the object as a new row and returns its userId. When userName
  // has a row already nothing is inserted: the row is loaded and userName
  // returned.
  std::uint16_t InsertUser();
  // A user the lock lists and the table lacks: named "N", no sex, password
  // 0, no finger mark, marked present; returns as InsertUser.
  std::uint16_t AddUnnamedUser();
  // Marks userName present with the lock's type and limit code (name and
  // sex stay), or adds it unnamed.
  void SyncUser();
  // A user the operator entered, as a new row (the next row number) marked
  // present with the object's type and limit code. Throws db::Error with
  // the database's reason when it refuses; nothing is stored then.
  void AddUser();
  // Writes name, sex, type and limit code to userName's row. False when no
  // row holds userName (another PC deleted it meanwhile); throws db::Error
  // with the database's reason when it refuses.
  bool UpdateUser();
  // The largest user number plus 1 (1 in an empty table), 16 bits.
  std::uint16_t NextUserNumber();
  bool DeleteUserRow();
  bool DeleteAllUsers();

  // Deletes userName's row and its registration in the lock in one
  // transaction, committed only when the lock confirmed: 0; 1 when the row
  // could not be deleted; 2 when the link did not open; otherwise the
  // lock's refusal. In every case but 0 the row stays.
  DeviceStatus DeleteUser();

  // The last-administrator rule for the user numbered n. The marks of the
  // users with a limit code above 0 are renewed from the lock's first two
  // blocks first; then a user with limit code 2 or more may go, and one
  // with 0 or 1 (or without a row) when no other present user has a limit
  // code above 0, or another present user has limit code 1. True as well
  // when the lock cannot be reached or refuses its first block.
  bool CanDeleteUser(std::uint16_t n);

  // Reads the lock's users from first on over the open link and marks them
  // present (adding those the table lacks), until an entry without a user
  // number or with user type 0. count runs on over the blocks of one
  // download; once it exceeds limit the block stops and the status is 11.
  // next := 1 + the highest number the lock gave in the block (1 when it
  // gave none, also on a status other than 0). Any status other than 0
  // from the lock is returned as it came, with nothing stored.
  //
  // Throws std::runtime_error naming the file or the value when the
  // exchange file cannot be read or holds a value that is not a valid
  // number; the users synchronised before stay.
  DeviceStatus ReadUserBlock(TLinkSession& link, std::uint16_t first, std::uint16_t limit,
                             std::uint16_t& count, std::uint16_t& next);
  // The same reading without count, limit and next.
  DeviceStatus RescanUserBlock(TLinkSession& link, std::uint16_t first);

  // Opens the user list in query: condition (SQL the caller built from
  // integers and quoted texts only; may be empty), ordered by user number,
  // at most limit rows (0: all). The statement becomes the query's first
  // SQL line. Columns: userid, typeid, userName, userSex, limited,
  // limitedstring and usertype (the limit's and the type's names in the
  // current language), realname.
  void OpenUserList(const std::string& condition, db::Query& query, std::uint16_t limit);

 private:
  // Reads one block into the table; count and limit are null for a
  // rescan. highest := the highest number the lock gave (0 for none).
  DeviceStatus ReadBlock(TLinkSession& link, std::uint16_t first, const std::uint16_t* limit,
                         std::uint16_t* count, std::uint16_t& highest);
};

}  // namespace orvo
