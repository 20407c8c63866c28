#pragma once
// What the exports of libVellum.so and libFolian.so do. The library keeps
// five objects from its first call until the program ends: the report
// "frxReport", its dataset "frxDBDataset1", the XLS export "frxXLSExport",
// the database connection and the query. The connection is made from
// Print.ini ([info] dbname, beside the program) by the first call that
// succeeds in opening it, and kept: later changes of Print.ini have no
// effect. [info] server, when set, names the site's database server in
// place of the file. The file's key is the program's (Orvo.ini [db]
// password) unless Print.ini gives one of its own ([info] password). A
// Print.ini or Orvo.ini that exists but cannot be read is an error of the
// call, never taken as empty.
//
// SetCondition gives the next call the words [Condition] prints: how the
// caller chose the rows. It holds for that one call only, so a list printed
// without one never shows another list's condition.
//
// Every call runs the statement on that connection, loads the template (a
// missing one gives an empty report) and shows the preview or runs the XLS
// export; the query is closed again when the call returns, so that it holds
// no lock on the database file between calls. Nothing is thrown: a failure shows the library's error window in
// its language and the call returns.

#include <memory>
#include <string>

#include "common/IniFile.h"
#include "db/Database.h"
#include "reportlib/engine/Report.h"
#include "reportlib/library/DbDataset.h"
#include "reportlib/ui/EngineTexts.h"
#include "reportlib/xls/XlsExport.h"

namespace orvo::report {

class ReportLibrary {
 public:
  explicit ReportLibrary(const EngineTexts& texts);
  ~ReportLibrary();

  void ShowReport(const char* statement, const char* templatePath) noexcept;
  void ExportXLS(const char* statement, const char* templatePath) noexcept;
  void SetCondition(const char* condition) noexcept;

 private:
  enum class Output { Preview, Xls };
  void Run(Output output, const char* statement, const char* templatePath) noexcept;
  void SetUp();
  void OpenConnection(const IniFile& settings);
  void OpenStatement(const std::string& statement);
  void LoadTemplate(const std::string& path);

  const EngineTexts& texts_;
  std::string condition_;
  std::unique_ptr<Report> frxReport_;
  std::unique_ptr<DbDataset> frxDBDataset1_;
  std::unique_ptr<xls::XlsExport> frxXLSExport_;
  std::unique_ptr<db::Connection> connection_;
  std::unique_ptr<db::Query> query_;
};

}  // namespace orvo::report
