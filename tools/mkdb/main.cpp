// orvo-mkdb: creates the installed database, or a site's database on a
// PostgreSQL server.
//
//   orvo-mkdb [--force] [--if-missing] [--schema FILE] [--ini FILE] OUTPUT
//   orvo-mkdb --server SERVER [--if-missing] [--schema FILE]
//   orvo-mkdb --copy-from FILE --server SERVER [--ini FILE] [--station NAME]
//
// The key of a file is the [db] password of Orvo.ini beside it (or of --ini
// FILE), by default the installed key; it is never printed. An existing
// OUTPUT is kept (exit 1) unless --force replaces it; --if-missing makes an
// existing OUTPUT a success, for builds that create the database once.
//
// SERVER is a libpq connection text or URI; the server's password comes from
// libpq's own sources (PGPASSWORD, ~/.pgpass, the service file) or the URI,
// and is never printed. A server that has the program's tables is left as it
// is (exit 1), or with --if-missing reported as ready (exit 0). --copy-from
// moves a site's database file onto the server in one transaction, every
// table's count checked; records of the file's working table that name no
// PC become those of --station NAME, by default this PC's host name.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "common/IniFile.h"
#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "tools/mkdb/InstalledSchema.h"
#include "tools/mkdb/ServerDatabase.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUsageError = 2;

struct Options {
  bool force = false;
  bool ifMissing = false;
  std::optional<fs::path> schema;
  std::optional<fs::path> ini;
  fs::path output;
  std::optional<std::string> server;
  std::optional<fs::path> copyFrom;
  std::optional<std::string> station;
};

void PrintUsage(std::ostream& out) {
  out << "usage: orvo-mkdb [--force] [--if-missing] [--schema FILE] [--ini FILE] OUTPUT\n"
         "       orvo-mkdb --server SERVER [--if-missing] [--schema FILE]\n"
         "       orvo-mkdb --copy-from FILE --server SERVER [--ini FILE] [--station NAME]\n"
         "Creates the OrvoManage database OUTPUT, keyed with the [db] password of\n"
         "Orvo.ini beside OUTPUT (or of --ini FILE). An existing OUTPUT is kept\n"
         "unless --force is given.\n"
         "With --server, creates the tables and lookup rows on a PostgreSQL server\n"
         "(SERVER: a libpq connection string or URI; the password from PGPASSWORD,\n"
         "~/.pgpass or the URI); a server that has them is left as it is.\n"
         "With --copy-from, moves the database FILE onto the server in one\n"
         "transaction, checking every table's count; FILE's key as above.\n";
}

// Returns nothing after printing what is wrong.
std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  bool haveOutput = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool needsValue =
        arg == "--schema" || arg == "--ini" || arg == "--server" || arg == "--copy-from" || arg == "--station";
    if (needsValue && i + 1 >= argc) {
      std::cerr << "orvo-mkdb: " << arg << " needs a value\n";
      return std::nullopt;
    }
    if (arg == "--force") {
      options.force = true;
    } else if (arg == "--if-missing") {
      options.ifMissing = true;
    } else if (arg == "--schema") {
      options.schema = argv[++i];
    } else if (arg == "--ini") {
      options.ini = argv[++i];
    } else if (arg == "--server") {
      options.server = argv[++i];
    } else if (arg == "--copy-from") {
      options.copyFrom = argv[++i];
    } else if (arg == "--station") {
      options.station = argv[++i];
    } else if (arg.rfind("-", 0) == 0 && arg != "-") {
      std::cerr << "orvo-mkdb: unknown option " << arg << "\n";
      return std::nullopt;
    } else if (haveOutput) {
      std::cerr << "orvo-mkdb: more than one OUTPUT\n";
      return std::nullopt;
    } else {
      options.output = arg;
      haveOutput = true;
    }
  }
  if (options.server) {
    const char* wrong = haveOutput ? "an OUTPUT file" : options.force ? "--force" : nullptr;
    if (wrong) {
      std::cerr << "orvo-mkdb: --server takes no " << wrong << "; a server's data is never replaced\n";
      return std::nullopt;
    }
    if (options.server->empty()) {
      std::cerr << "orvo-mkdb: --server needs a connection string\n";
      return std::nullopt;
    }
    return options;
  }
  if (options.copyFrom || options.station) {
    std::cerr << "orvo-mkdb: --copy-from and --station go with --server\n";
    return std::nullopt;
  }
  if (!haveOutput) {
    std::cerr << "orvo-mkdb: no OUTPUT given\n";
    return std::nullopt;
  }
  return options;
}

std::string ReadSchema(const Options& options) {
  if (!options.schema)
    return std::string(options.server ? orvo::mkdb::ServerSchema() : orvo::mkdb::InstalledSchema());
  std::ifstream in(*options.schema, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the schema " + options.schema->string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadKey(const Options& options, const fs::path& database) {
  const fs::path ini = options.ini ? *options.ini : database.parent_path() / "Orvo.ini";
  std::string key = orvo::IniFile(ini).ReadString("db", "password", orvo::db::kInstalledKey);
  // An empty key would leave the file unprotected.
  if (key.empty()) throw std::runtime_error("the [db] password in " + ini.string() + " is empty");
  return key;
}

// A replacement is made beside the old file and moved over it only once it
// is complete, so a failure keeps the old database.
void Replace(const fs::path& output, const std::string& key, const std::string& schema) {
  const fs::path fresh = output.string() + ".new";
  fs::remove(fresh);
  orvo::db::CreateDatabase(fresh.string(), key, schema);
  try {
    // A journal left by the old file would be played into the new one.
    orvo::db::RemoveJournals(output.string());
    fs::rename(fresh, output);
  } catch (...) {
    std::error_code ignored;
    fs::remove(fresh, ignored);
    throw;
  }
}

int Run(const Options& options) {
  const bool exists = fs::exists(options.output);
  if (exists && options.ifMissing) return 0;
  if (exists && !options.force) {
    std::cerr << "orvo-mkdb: " << options.output.string()
              << " exists and is kept; give --force to replace it (its data is lost)\n";
    return 1;
  }
  const std::string schema = ReadSchema(options);
  const std::string key = ReadKey(options, options.output);
  if (exists)
    Replace(options.output, key, schema);
  else
    orvo::db::CreateDatabase(options.output.string(), key, schema);
  std::cout << "orvo-mkdb: created " << options.output.string() << "\n";
  return 0;
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

int RunServer(const Options& options) {
  const std::string schema = ReadSchema(options);
  const auto server = orvo::db::Connection::OpenServer(*options.server, nullptr, "orvo-mkdb");
  const std::string name = server->Path();
  if (options.copyFrom) {
    if (!fs::exists(*options.copyFrom)) throw std::runtime_error(options.copyFrom->string() + " does not exist");
    const auto file = orvo::db::Connection::Open(options.copyFrom->string(), ReadKey(options, *options.copyFrom));
    const std::string station = options.station ? *options.station : HostName();
    for (const auto& t : orvo::mkdb::CopyToServer(*file, *server, schema, station)) {
      std::cout << "  " << t.table << ": " << t.rows << " rows";
      if (t.repeated > 0) std::cout << " (" << t.repeated << " repeated backup records kept once)";
      std::cout << "\n";
    }
    std::cout << "orvo-mkdb: copied " << options.copyFrom->string() << " to " << name
              << "; every table's count checked\n";
    return 0;
  }
  switch (orvo::mkdb::FindSchema(*server)) {
    case orvo::mkdb::SchemaState::Complete:
      if (options.ifMissing) {
        std::cout << "orvo-mkdb: " << name << " has the tables already\n";
        return 0;
      }
      std::cerr << "orvo-mkdb: " << name << " has the tables already and is left as it is\n";
      return 1;
    case orvo::mkdb::SchemaState::Partial:
      std::cerr << "orvo-mkdb: " << name << " has only some of the tables and is left as it is\n";
      return 1;
    case orvo::mkdb::SchemaState::Missing:
      break;
  }
  orvo::mkdb::CreateServerSchema(*server, schema);
  std::cout << "orvo-mkdb: created the tables and lookup rows on " << name << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintUsage(std::cout);
    return 0;
  }
  const auto options = ParseArguments(argc, argv);
  if (!options) {
    PrintUsage(std::cerr);
    return kUsageError;
  }
  try {
    return options->server ? RunServer(*options) : Run(*options);
  } catch (const std::exception& e) {
    std::cerr << "orvo-mkdb: " << e.what() << "\n";
    return 1;
  }
}
