// orvo-mkdb: creates the installed database.
//
//   orvo-mkdb [--force] [--if-missing] [--schema FILE] [--ini FILE] OUTPUT
//
// The key is the [db] password of Orvo.ini beside OUTPUT (or of --ini FILE),
// by default the installed key; it is never printed. An existing OUTPUT is
// kept (exit 1) unless --force replaces it; --if-missing makes an existing
// OUTPUT a success, for builds that create the database once.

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

namespace fs = std::filesystem;

namespace {

constexpr int kUsageError = 2;

struct Options {
  bool force = false;
  bool ifMissing = false;
  std::optional<fs::path> schema;
  std::optional<fs::path> ini;
  fs::path output;
};

void PrintUsage(std::ostream& out) {
  out << "usage: orvo-mkdb [--force] [--if-missing] [--schema FILE] [--ini FILE] OUTPUT\n"
         "Creates the OrvoManage database OUTPUT, keyed with the [db] password of\n"
         "Orvo.ini beside OUTPUT (or of --ini FILE). An existing OUTPUT is kept\n"
         "unless --force is given.\n";
}

// Returns nothing after printing what is wrong.
std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  bool haveOutput = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool needsValue = arg == "--schema" || arg == "--ini";
    if (needsValue && i + 1 >= argc) {
      std::cerr << "orvo-mkdb: " << arg << " needs a file\n";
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
  if (!haveOutput) {
    std::cerr << "orvo-mkdb: no OUTPUT given\n";
    return std::nullopt;
  }
  return options;
}

std::string ReadSchema(const Options& options) {
  if (!options.schema) return std::string(orvo::mkdb::InstalledSchema());
  std::ifstream in(*options.schema, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the schema " + options.schema->string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadKey(const Options& options) {
  const fs::path ini = options.ini ? *options.ini : options.output.parent_path() / "Orvo.ini";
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
    fs::remove(output.string() + "-journal");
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
  const std::string key = ReadKey(options);
  if (exists)
    Replace(options.output, key, schema);
  else
    orvo::db::CreateDatabase(options.output.string(), key, schema);
  std::cout << "orvo-mkdb: created " << options.output.string() << "\n";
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
    return Run(*options);
  } catch (const std::exception& e) {
    std::cerr << "orvo-mkdb: " << e.what() << "\n";
    return 1;
  }
}
