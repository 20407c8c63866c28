// orvo-cli as a scheduled job runs it: a separate process on a program
// folder with the installed database, against the simulated lock. Its
// exit codes, its one line on standard error, its JSON, the protocol log,
// and the serial port it shares with other programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/store/UniData.h"
#include "app/store/UniRecord.h"
#include "db/Database.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/ProtocolLog.h"
#include "tests/support/SiteLocks.h"

namespace orvo {
namespace {

// The bytes of the protocol log's lines of one direction ("sent " or
// "reply"), joined; and the same from the simulated lock's own log ("in "
// or "out").
std::string TraceBytes(const Lines& trace, const std::string& direction) {
  std::string bytes;
  for (const std::string& line : trace) {
    if (line.rfind("# ", 0) == 0 || line.size() < 29 || line.substr(24, 5) != direction) continue;
    const auto bar = line.find(" | ");
    const auto end = line.find(" | ", bar + 3);
    const std::string hex = line.substr(bar + 3, end == std::string::npos ? std::string::npos : end - bar - 3);
    if (hex != "-") bytes += (bytes.empty() ? "" : " ") + hex;
  }
  return bytes;
}

std::string SimBytes(const Lines& simLog, const std::string& direction) {
  const std::string prefix = "locksim: " + direction + " ";
  std::string bytes;
  for (const std::string& line : simLog) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::string hex = line.substr(prefix.size());
    hex.erase(0, hex.find_first_not_of(' '));
    bytes += (bytes.empty() ? "" : " ") + hex;
  }
  return bytes;
}

TEST_F(CliTest, ANightlyDownloadStoresTheNewRecordsAndTheNextFindsNone) {
  const std::string trace = (folder / "protocol.log").string();
  const CliRun first = Cli({"download", "--json", "--trace", QString::fromStdString(trace)});
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(first.err.empty()) << first.err;
  const QJsonObject j = first.Json();
  EXPECT_EQ(j["outcome"].toString(), "success");
  EXPECT_EQ(j["stored"].toInt(), 60);
  EXPECT_EQ(j["backedUp"].toInt(), 60);
  EXPECT_EQ(j["next"].toInt(), 61);
  EXPECT_EQ(j["from"].toInt(), 0);
  EXPECT_EQ(test::FolderLockNext(folder / "Orvo_Data.mdb"), "61");

  // The log: a header, then per block one request and one reply, byte for
  // byte what the lock received and sent.
  std::ifstream in(trace);
  const Lines log = SplitLines(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].rfind("# ", 0), 0u);
  EXPECT_NE(log[0].find("protocol log of orvo-cli"), std::string::npos) << log[0];
  Lines blocks;
  for (const std::string& line : log)
    if (line.find("ReadRecord") != std::string::npos) blocks.push_back(line.substr(24, 5) + line.substr(line.rfind(" | ")));
  EXPECT_EQ(blocks, (Lines{"sent  | F6 01 83 00 00 00 82 F6", "reply | status 0 success",
                           "sent  | F6 01 83 00 00 1A 98 F6", "reply | status 0 success",
                           "sent  | F6 01 83 00 00 33 B1 F6", "reply | status 0 success",
                           "sent  | F6 01 83 00 00 3D BF F6", "reply | status 11 no record"}));
  // Paced as installed: each reply is read as soon as it is in, not after
  // the whole wait (500 ms) a fixed link sleeps.
  const std::vector<int> replies = test::ReplyMilliseconds(trace, "ReadRecord");
  EXPECT_EQ(replies.size(), 4u);
  for (int ms : replies) EXPECT_LT(ms, 250) << "a reply waited for";
  const Lines simLog = SplitLines(sim.ErrorOutput());
  EXPECT_EQ(TraceBytes(log, "sent "), SimBytes(simLog, "in "));
  EXPECT_EQ(TraceBytes(log, "reply"), SimBytes(simLog, "out"));
  EXPECT_FALSE(TraceBytes(log, "reply").empty());

  // Nothing new since: its own exit code and one line saying so.
  const CliRun second = Cli({"download"});
  EXPECT_EQ(second.code, 3);
  EXPECT_TRUE(second.out.empty()) << second.out;
  EXPECT_TRUE(second.OneErrorLine()) << second.err;
  EXPECT_NE(second.err.find("no record"), std::string::npos) << second.err;

  // The program's windows list the backup the command line made.
  const auto data = TData::Create();
  ASSERT_NE(data, nullptr);
  const auto q = data->NewQuery();
  TRecord().OpenBackupList("", *q);
  EXPECT_EQ(q->RowCount(), 60);
  const auto count = data->NewQuery();
  data->OpenQuery("select min(recordNo), max(recordNo), count(distinct recordNo) from ORVO_BACKUPRECORD", *count);
  EXPECT_EQ(count->At(0, 0).AsInteger(), 1);
  EXPECT_EQ(count->At(0, 1).AsInteger(), 60);
  EXPECT_EQ(count->At(0, 2).AsInteger(), 60);
}

TEST_F(CliTest, RangesAndAllRecordsFollowTheWindow) {
  const CliRun range = Cli({"download", "--from", "10", "--to", "40", "--json"});
  EXPECT_EQ(range.code, 0) << range.err;
  EXPECT_EQ(range.Json()["stored"].toInt(), 31);
  EXPECT_EQ(range.Json()["next"].toInt(), 41);

  const CliRun all = Cli({"download", "--all", "--json"});
  EXPECT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(all.Json()["from"].toInt(), 0);
  EXPECT_EQ(all.Json()["to"].toInt(), 500000);
  EXPECT_EQ(all.Json()["stored"].toInt(), 60);
  EXPECT_EQ(all.Json()["backedUp"].toInt(), 29) << "the range's records were backed up already";

  const CliRun summary = Cli({"download", "--from", "50"});
  EXPECT_EQ(summary.code, 0) << summary.err;
  EXPECT_EQ(SplitLines(summary.out).size(), 1u) << summary.out;
  EXPECT_NE(summary.out.find("11 records"), std::string::npos) << summary.out;
}

class CliUsersTest : public CliTest {
 protected:
  CliUsersTest() : CliTest({"--records", "0", "--users", "230"}) {
    folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=20\ns_readUserInfo=20\n");
  }
  std::int64_t PresentUsers() {
    auto db = db::Connection::Open((folder / "Orvo_Data.mdb").string(), "qorvex517");
    db::Query q(*db);
    q.SetSql("select count(*) from ORVO_USERINFO where thetime=1");
    q.Open();
    return q.At(0, 0).AsInteger();
  }
};

TEST_F(CliUsersTest, TheUsersComeAsTheUserWindowBringsThem) {
  const CliRun all = Cli({"users", "--json"});
  EXPECT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(all.Json()["stored"].toInt(), 230);
  EXPECT_EQ(PresentUsers(), 230);

  // The user that passes the limit is stored, then the download stops.
  const CliRun some = Cli({"users", "--records", "100"});
  EXPECT_EQ(some.code, 0) << some.err;
  EXPECT_NE(some.out.find("downloaded 101 users"), std::string::npos) << some.out;
  EXPECT_EQ(PresentUsers(), 101);
}

TEST_F(CliTest, ASilentLockIsNoLink) {
  sim.SwitchOff();
  for (const char* command : {"download", "users", "status", "clock"}) {
    SCOPED_TRACE(command);
    const CliRun r = Cli({command, "--json"});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.OneErrorLine()) << r.err;
    EXPECT_NE(r.err.find("did not answer"), std::string::npos) << r.err;
    EXPECT_EQ(r.Json()["outcome"].toString(), "no link");
  }
  EXPECT_EQ(test::FolderLockNext(folder / "Orvo_Data.mdb"), "");
}

// The serial port belongs to one program at a time: while a download holds
// it, a second program (from another program folder: one from the same
// folder is refused before it reaches the port) is told the port is in use,
// and the download goes on to its end.
TEST_F(CliTest, TheSecondProgramOnThePortIsToldItIsInUse) {
  sim.Stop();
  test::LockSimProcess slow({"--records", "60", "--delay", "100", "--verbose"});
  folder.MapPort(1, slow.PtyPath());
  // Waits a slow lock's replies fit in.
  folder.WriteFile("QXData.ini", "[info]\ns_wokeUp=150\ns_readRecord=150\n");

  QProcess* download = Start({"download", "--json"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (slow.ErrorOutput().find("locksim: in") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  test::ProgramFolder other;
  other.MapPort(1, slow.PtyPath());
  const CliRun second = Finish(StartIn(other, {"status"}));
  EXPECT_EQ(second.code, 5);
  EXPECT_TRUE(second.OneErrorLine()) << second.err;
  EXPECT_NE(second.err.find("COM1 (" + slow.PtyPath() + ") is in use by another program"), std::string::npos)
      << second.err;

  const CliRun first = Finish(download);
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.Json()["stored"].toInt(), 60);
  EXPECT_EQ(Cli({"status"}).code, 0) << "free again";
}

TEST_F(CliTest, OverridesServeOneRunAndAreNotWritten) {
  const std::string ini = "[Sys]\nport=9\nbaud=9600\ndn=7\n";
  folder.WriteFile("Orvo.ini", ini);
  const CliRun own = Cli({"status"});
  EXPECT_EQ(own.code, 4);
  EXPECT_NE(own.err.find("COM9 (/dev/ttyS8) cannot be opened"), std::string::npos) << own.err;

  const CliRun overridden = Cli({"status", "--port", "1", "--baud=19200", "--machine-id", "1", "--json"});
  EXPECT_EQ(overridden.code, 0) << overridden.err;
  EXPECT_TRUE(overridden.Json()["answered"].toBool());
  EXPECT_EQ(overridden.Json()["device"].toString().toStdString(), sim.PtyPath());
  EXPECT_EQ(folder.ReadFile("Orvo.ini"), ini);
}

TEST_F(CliTest, TheClockIsSetToThePCsAndShownBesideIt) {
  const CliRun r = Cli({"clock", "--sync", "--json"});
  EXPECT_EQ(r.code, 0) << r.err;
  const QJsonObject j = r.Json();
  EXPECT_TRUE(j["synced"].toBool());
  EXPECT_LE(std::abs(j["aheadSeconds"].toInt()), 2);
  EXPECT_TRUE(QDateTime::fromString(j["lockClock"].toString(), "yyyy-MM-dd HH:mm:ss").isValid())
      << j["lockClock"].toString().toStdString();
}

TEST_F(CliTest, BadArgumentsAreOneLineAndCodeTwo) {
  const QStringList cases[] = {
      {},
      {"frobnicate"},
      {"download", "status"},
      {"download", "--all", "--from", "3"},
      {"download", "--from", "9", "--to", "3"},
      {"download", "--from", "-1"},
      {"download", "--to", "4194304"},
      {"download", "--from"},
      {"clock", "--all"},
      {"download", "--sync"},
      {"download", "--records", "5"},
      {"users", "--records", "0"},
      {"users", "--records", "1001"},
      {"status", "--port", "0"},
      {"status", "--port", "1 or 1=1"},
      {"status", "--baud", "12345"},
      {"status", "--machine-id", "256"},
      {"status", "--json=yes"},
      {"status", "--verbose"},
      {"status", "--folder", "/no/such/folder"},
      {"status", "--lock", ""},
      {"status", "--every-lock"},
      {"download", "--every-lock", "--lock", "Lock 1"},
      {"download", "--every-lock", "--port", "2"},
      {"download", "--lock-type", "3407"},
      {"locks", "--lock", "Lock 1"},
      {"locks", "frobnicate"},
      {"locks", "add"},
      {"locks", "add", "Gate"},
      {"locks", "add", "Gate", "--port", "2", "--lock-type", "65536"},
      {"locks", "rename", "Lock 1"},
      {"locks", "remove", "Lock 1", "Gate"},
      {"locks", "--port", "2"},
      {"locks", "remove", "Lock 1", "--baud", "9600"},
      {"download", "--paced", "--fixed"},
      {"status", "--fixed=yes"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const CliRun r = Cli(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(r.OneErrorLine()) << r.err;
  }
  const CliRun help = Cli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Exit codes"), std::string::npos);
}

TEST_F(CliTest, TheDatabaseKeyNeverShows) {
  const std::string key = "Sekrit-Key-4711";
  folder.WriteFile("Orvo.ini", "[db]\npassword=" + key + "\n");
  const std::string trace = (folder / "protocol.log").string();
  const CliRun r = Cli({"download", "--trace", QString::fromStdString(trace)});
  EXPECT_EQ(r.code, 7);
  EXPECT_TRUE(r.OneErrorLine()) << r.err;
  EXPECT_NE(r.err.find("database error"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find(key), std::string::npos);
  EXPECT_EQ(r.err.find(key), std::string::npos) << r.err;
  EXPECT_EQ(folder.ReadFile("protocol.log").find(key), std::string::npos);
}

TEST_F(CliTest, AnUnwritableProtocolLogStopsTheRunBeforeTheLock) {
  const CliRun r = Cli({"status", "--trace", QString::fromStdString((folder / "no such folder/log").string())});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.OneErrorLine()) << r.err;
  EXPECT_NE(r.err.find("no such folder/log"), std::string::npos) << r.err;
  EXPECT_EQ(sim.ErrorOutput().find("locksim: in"), std::string::npos);
}

// An unreadable Orvo.ini was taken as empty: the records went into the
// default database under the installed key, and the remembered number was
// written into a new Orvo.ini holding [lockrc] alone. Every settings file
// that exists but cannot be read now stops the run before the lock.
TEST_F(CliTest, ASettingsFileThatCannotBeReadStopsTheRunAndIsNeverWritten) {
  for (const char* name : {"Orvo.ini", "QXData.ini", "HComm.ini", "Print.ini"}) {
    SCOPED_TRACE(name);
    const std::string kept = std::filesystem::exists(folder / name) ? folder.ReadFile(name) : std::string();
    std::filesystem::remove(folder / name);
    // A link to itself: unreadable for root as well.
    std::filesystem::create_symlink(name, folder / name);
    const CliRun r = Cli({"download", "--json"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.OneErrorLine()) << r.err;
    EXPECT_NE(r.err.find((folder / name).string()), std::string::npos) << r.err;
    EXPECT_EQ(r.Json()["outcome"].toString(), "settings unreadable");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / name)) << "the file was replaced";
    std::filesystem::remove(folder / name);
    if (!kept.empty()) folder.WriteFile(name, kept);
  }
  EXPECT_EQ(sim.ErrorOutput().find("locksim: in"), std::string::npos) << "the lock was asked";
}

// --json promised one JSON object for every outcome, but the failures
// before a command's report (bad arguments, the protocol log, the database)
// printed only the line on standard error. A log on a full disk ended with
// code 0 and an empty log.
TEST_F(CliTest, EveryOutcomeIsOneJsonObjectAndOneErrorLine) {
  const struct {
    QStringList args;
    int code;
    const char* outcome;
  } cases[] = {
      {{"frobnicate", "--json"}, 2, "bad arguments"},
      {{"download", "--from", "x", "--json"}, 2, "bad arguments"},
      {{"status", "--json", "--folder", "/no/such/folder"}, 2, "bad arguments"},
      {{"status", "--json", "--trace", "/dev/full"}, 1, "log not written"},
      {{"download", "--json", "--trace", QString::fromStdString((folder / "no such folder/log").string())}, 1,
       "log not written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.OneErrorLine()) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    const QJsonObject j = r.Json();
    EXPECT_EQ(j["outcome"].toString(), c.outcome) << r.out;
    EXPECT_EQ(j["error"].toString().toStdString() + "\n", r.err.substr(std::string("orvo-cli: ").size()));
  }
}

// A server's password in a connection text libpq refuses showed in libpq's
// message ("invalid percent-encoded token"); a message of several lines
// broke the promise of one line.
TEST_F(CliTest, AServersPasswordNeverShowsAndItsErrorIsOneLine) {
  const struct {
    const char* server;
    const char* secret;
  } cases[] = {
      {"postgresql://orvo:s3%zzcret@dbhost/orvo", "zzcret"},
      {"postgresql://orvo:Sekrit-4711@/orvo?host=/nowhere-a,/nowhere-b", "Sekrit-4711"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    folder.WriteFile("Orvo.ini", std::string("[db]\nserver=") + c.server + "\n");
    const CliRun r = Cli({"download", "--json"});
    EXPECT_EQ(r.code, 7);
    EXPECT_TRUE(r.OneErrorLine()) << r.err;
    EXPECT_EQ(r.err.find(c.secret), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find(c.secret), std::string::npos) << r.out;
    EXPECT_EQ(r.Json()["outcome"].toString(), "database error");
  }
}

// A database that another program holds for writing: after the engine's
// wait, the run says so plainly, and the JSON names the cause and the
// engine's code, so a scheduled job can tell it from a full disk.
TEST_F(CliTest, ADatabaseAnotherProgramHoldsIsSaidSo) {
  // A site at its first start, which writes its lock list, and a site that
  // has it.
  for (const bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "a site with its lock list" : "a site's first start");
    if (listed) {
      ASSERT_EQ(Cli({"locks"}).code, 0);
    }
    auto holder = db::Connection::Open((folder / "Orvo_Data.mdb").string(), "qorvex517");
    holder->Execute("begin exclusive");
    const CliRun r = Cli({"download", "--json"});
    holder->Rollback();
    EXPECT_EQ(r.code, 7);
    EXPECT_TRUE(r.OneErrorLine()) << r.err;
    EXPECT_NE(r.err.find("database error: another program holds the database: "), std::string::npos) << r.err;
    EXPECT_EQ(r.Json()["cause"].toString(), "another program holds the database");
    EXPECT_EQ(r.Json()["code"].toString(), "5");
    EXPECT_EQ(test::FolderLockNext(folder / "Orvo_Data.mdb"), "");
  }
}

}  // namespace
}  // namespace orvo
