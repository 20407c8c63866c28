#pragma once
// What the fuzz targets share: a check that stops the run with a message
// (libFuzzer keeps the input that broke it), a program folder of their own
// in a temporary directory, and whole-file reads and writes.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace orvo::fuzz {

// Prints where and what, then aborts: a broken promise is a finding like a
// crash.
[[noreturn]] void Fail(const char* file, int line, const char* condition, const std::string& what);

#define FUZZ_REQUIRE(condition, what)                                        \
  do {                                                                       \
    if (!(condition)) ::orvo::fuzz::Fail(__FILE__, __LINE__, #condition, what); \
  } while (0)

// A program folder in /dev/shm (else the temporary directory) with the installed
// exchange files (xml/x5.xml, xml/x12.xml) and a QXData.ini whose waits are
// all 0; ORVO_PROGRAM_DIR points this process at it. Made once per process
// and removed when the process ends normally.
const std::filesystem::path& ProgramFolder();

// The installed content of a file of the source tree's data/ folder (read
// once, then kept).
const std::string& InstalledFile(const std::filesystem::path& relative);

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, std::string_view content);

// "F6 01 80": for messages.
std::string Hex(std::span<const std::uint8_t> bytes);

}  // namespace orvo::fuzz
