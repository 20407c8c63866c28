-- The OrvoManage database: tables, indexes and lookup rows of a new
-- installation. tools/mkdb runs this file once, in one transaction, on a new
-- key-protected file.
--
-- Conventions of the statements that run on these tables:
--   date-times are declared DATETIME and stored as the text
--   'yyyy-MM-dd HH:mm:ss', so text order is time order;
--   yes/no columns are declared BOOLEAN and hold 1 or 0;
--   records and periods refer to a user by the user's number in the lock,
--   ORVO_USERINFO.userName, never by the row number ORVO_USERINFO.userId.
-- No foreign keys: the lists join with left joins, so a record whose user or
-- open type is unknown still lists, with empty names.

create table ORVO_USERINFO (
  userId     INTEGER,             -- row number: largest plus 1
  userName   INTEGER,             -- the user's number in the lock
  realName   TEXT,                -- "N" until the user is named
  userSex    TEXT,
  psd        INTEGER,             -- password number
  fingerMark TEXT,
  thetime    BOOLEAN default 0,   -- listed by the lock at the last synchronisation
  userType   INTEGER,             -- ORVO_USERTYPE.typeid
  limited    INTEGER              -- ORVO_LIMITED.limitedid
);
create index ORVO_USERINFO_userName on ORVO_USERINFO(userName);

-- The records of the latest download, each PC's own: station names the PC
-- (Orvo.ini [db] station, by default its host name), so that PCs sharing a
-- database server never see or empty each other's.
create table ORVO_RECORD (
  recordNo INTEGER,               -- the record's number in the lock
  userId   INTEGER,               -- ORVO_USERINFO.userName
  opTime   DATETIME,
  openType INTEGER,               -- ORVO_OPENTYPE.typeid
  station  TEXT not null default ''
);
create index ORVO_RECORD_station on ORVO_RECORD(station);

-- Every distinct record ever downloaded: distinct by user, time and open
-- type, which the download tests before it inserts. Records whose lock time
-- was no date all carry the time 2000-01-01 00:00:00; between those the
-- record number counts too.
create table ORVO_BACKUPRECORD (
  recordNo INTEGER,
  userId   INTEGER,
  opTime   DATETIME,
  openType INTEGER
);
create index ORVO_BACKUPRECORD_record on ORVO_BACKUPRECORD(userId, opTime, openType);
create index ORVO_BACKUPRECORD_opTime on ORVO_BACKUPRECORD(opTime);
create index ORVO_BACKUPRECORD_recordNo on ORVO_BACKUPRECORD(recordNo);

-- The daily time periods read from the lock; userId 0 is the lock as a whole.
create table ORVO_PERIOD (
  userId   INTEGER,               -- ORVO_USERINFO.userName
  period1  TEXT,                  -- 'HH:mm:ss~HH:mm:ss'
  period2  TEXT,
  period3  TEXT,
  selected BOOLEAN not null default 0  -- the marks of older versions, now in ORVO_PERIODMARK
);
create index ORVO_PERIOD_userId on ORVO_PERIOD(userId);

-- The users each PC has marked for a batch write of periods, by station
-- (as the working records are): one PC's marks never touch another's,
-- while the periods themselves are the site's. ORVO_PERIOD.selected held
-- the marks before and is no longer used.
create table ORVO_PERIODMARK (
  station  TEXT not null default '',
  userId   INTEGER not null           -- ORVO_PERIOD.userId
);
create unique index ORVO_PERIODMARK_station on ORVO_PERIODMARK(station, userId);

-- Lookup tables. Every name exists in Chinese and in English; a list takes
-- the column of the current language and names it alike in both.

-- Exactly fifteen user types, typeid 1 to 15: the user windows list them in
-- typeid order and store the list position plus 1.
create table ORVO_USERTYPE (
  typeid   INTEGER primary key,
  type_CHS TEXT,
  type_ENG TEXT
);
insert into ORVO_USERTYPE(typeid, type_CHS, type_ENG) values
  (1, '员工', 'Employee'),
  (2, '经理', 'Manager'),
  (3, '访客', 'Visitor'),
  (4, '客人', 'Guest'),
  (5, '保洁员', 'Cleaner'),
  (6, '保安', 'Security guard'),
  (7, '临时工', 'Temporary worker'),
  (8, '维修人员', 'Maintenance worker'),
  (9, '业主', 'Owner'),
  (10, '租户', 'Tenant'),
  (11, '家庭成员', 'Family member'),
  (12, '保姆', 'Housekeeper'),
  (13, '司机', 'Driver'),
  (14, '实习生', 'Intern'),
  (15, '快递员', 'Courier');

-- Limit codes. 1 is the administrator level that the delete rule keeps: the
-- last present administrator is never deleted.
create table ORVO_LIMITED (
  limitedid INTEGER primary key,
  type_CHS  TEXT,
  type_ENG  TEXT
);
insert into ORVO_LIMITED(limitedid, type_CHS, type_ENG) values
  (0, '普通用户', 'Ordinary user'),
  (1, '管理员', 'Administrator'),
  (2, '高级管理员', 'Senior administrator');

-- Open types, by the codes the lock reports.
create table ORVO_OPENTYPE (
  typeid   INTEGER primary key,
  name_CHS TEXT,
  name_ENG TEXT
);
insert into ORVO_OPENTYPE(typeid, name_CHS, name_ENG) values
  (1, '密码', 'Password'),
  (2, 'IC卡', 'IC card'),
  (3, '指纹', 'Fingerprint'),
  (4, '机械钥匙', 'Mechanical key'),
  (5, '遥控', 'Remote control'),
  (6, '卡+密码', 'Card and password'),
  (7, '指纹+密码', 'Fingerprint and password');

-- The interface languages. The program opens this table at start; nothing
-- reads its columns.
create table controlLanguage (
  languageId   INTEGER primary key,  -- the [Language] choice in Orvo.ini
  languageName TEXT,
  languageFile TEXT
);
insert into controlLanguage(languageId, languageName, languageFile) values
  (0, '中文', 'CHS.ini'),
  (1, 'English', 'ENG.ini');
