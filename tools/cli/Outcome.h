#pragma once
// What every run of orvo-cli ends with, whatever stopped it: the exit code,
// one line on standard error when it did not succeed, and with --json one
// JSON object on standard output, for a failure as for a success.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/CliOptions.h"

namespace orvo::cli {

// The message on one line: line breaks (a server's message may have
// several) become "; ".
std::string OneLine(const std::string& message);

// A failure outside a command's own report (a command line that cannot be
// run, a settings file that cannot be read): {"command":...,"outcome":...,
// "error":...} on `out` with --json (no "command" when none is known), and
// "orvo-cli: message" on `err`. Returns code.
int ReportFailure(bool json, const std::string& command, int code, const std::string& outcome,
                  const std::string& message, std::ostream& out, std::ostream& err);

// Whether the arguments ask for JSON, read without parsing them, for a
// command line that cannot be parsed.
bool AsksForJson(const std::vector<std::string>& args);

// The command's name as the JSON object gives it.
const char* CommandName(Command command);

// Switches the protocol log of --trace off; what was lost, when a line
// could not be written (a full disk).
std::optional<std::string> CloseProtocolLog();

}  // namespace orvo::cli
