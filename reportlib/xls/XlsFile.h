#pragma once
// Writes a Workbook stream into an OLE2 compound file (.xls) through libgsf.

#include <filesystem>
#include <stdexcept>

#include "reportlib/xls/Biff8Workbook.h"

namespace orvo::report::xls {

class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws WriteError naming the file when it cannot be written. The file is
// replaced only when the whole compound file was written.
void SaveWorkbook(const std::filesystem::path& file, const Bytes& workbookStream);

}  // namespace orvo::report::xls
