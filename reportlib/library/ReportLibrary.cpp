#include "reportlib/library/ReportLibrary.h"

#include <QApplication>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "common/IniFile.h"
#include "common/ProgramDir.h"
#include "db/CreateDatabase.h"
#include "reportlib/engine/Template.h"
#include "reportlib/ui/ErrorWindow.h"
#include "reportlib/ui/PreviewWindow.h"
#include "reportlib/ui/XlsExportDialog.h"

namespace orvo::report {
namespace {

// Print.ini and its defaults: the database file beside the program; the key
// defaults to the installed database's.
constexpr const char* kSettingsFile = "Print.ini";
constexpr const char* kSection = "info";
constexpr const char* kDefaultDatabase = "htldb.mdb";
// The program's settings, for the database key it keeps.
constexpr const char* kProgramSettingsFile = "Orvo.ini";

// A failure and the sentence, in the build's language, the error window
// opens with.
class Failure : public std::runtime_error {
 public:
  Failure(QString what, const std::string& detail)
      : std::runtime_error(detail), what_(std::move(what)) {}
  const QString& What() const { return what_; }

 private:
  QString what_;
};

// Never lets an exception out, not even from the error window.
void ShowErrorSafely(QWidget* parent, const EngineTexts& texts, const QString& what,
                     const char* detail) noexcept {
  try {
    ShowError(parent, texts, what, QString::fromUtf8(detail));
  } catch (...) {
  }
}

// An open query holds a read lock on the database file until it has fetched
// every row; the program's own writes must not wait for the report's query
// after the call.
class QueryCloser {
 public:
  explicit QueryCloser(db::Query& query) : query_(query) {}
  ~QueryCloser() {
    try {
      query_.Close();
    } catch (...) {
    }
  }
  QueryCloser(const QueryCloser&) = delete;
  QueryCloser& operator=(const QueryCloser&) = delete;

 private:
  db::Query& query_;
};

}  // namespace

ReportLibrary::ReportLibrary(const EngineTexts& texts) : texts_(texts) {}

// The query goes before the connection it runs on.
ReportLibrary::~ReportLibrary() {
  if (frxDBDataset1_) frxDBDataset1_->SetQuery(nullptr);
  query_.reset();
  connection_.reset();
}

void ReportLibrary::ShowReport(const char* statement, const char* templatePath) noexcept {
  Run(Output::Preview, statement, templatePath);
}

void ReportLibrary::ExportXLS(const char* statement, const char* templatePath) noexcept {
  Run(Output::Xls, statement, templatePath);
}

void ReportLibrary::SetCondition(const char* condition) noexcept {
  try {
    condition_ = condition ? condition : "";
  } catch (...) {
    condition_.clear();
  }
}

void ReportLibrary::Run(Output output, const char* statement, const char* templatePath) noexcept {
  // The condition was given for this call alone, whatever becomes of it.
  std::string condition = std::exchange(condition_, {});
  // Windows need the program's QApplication; without one there is nothing
  // to show and nothing is done.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QWidget* parent = QApplication::activeWindow();
  try {
    SetUp();
    frxReport_->SetCondition(std::move(condition));
    const QueryCloser closer(*query_);
    OpenStatement(statement ? statement : "");
    LoadTemplate(templatePath ? templatePath : "");
    frxReport_->Prepare();
    if (output == Output::Preview) {
      PreviewWindow preview(frxReport_->PreparedPages(), *frxXLSExport_, texts_, parent);
      preview.exec();
    } else {
      RunXlsExport(parent, texts_, *frxXLSExport_, frxReport_->PreparedPages());
    }
  } catch (const Failure& failure) {
    ShowErrorSafely(parent, texts_, failure.What(), failure.what());
  } catch (const std::exception& e) {
    ShowErrorSafely(parent, texts_, texts_.unexpectedError, e.what());
  } catch (...) {
    ShowErrorSafely(parent, texts_, texts_.unexpectedError, "");
  }
}

void ReportLibrary::SetUp() {
  if (!frxReport_) {
    frxReport_ = std::make_unique<Report>();
    frxReport_->SetName("frxReport");
  }
  if (!frxDBDataset1_) {
    frxDBDataset1_ = std::make_unique<DbDataset>();
    frxDBDataset1_->SetName("frxDBDataset1");
    frxDBDataset1_->SetInvalidTimeText(texts_.invalidTime.toStdString());
  }
  if (!frxXLSExport_) {
    frxXLSExport_ = std::make_unique<xls::XlsExport>();
    frxXLSExport_->SetName("frxXLSExport");
  }
  frxReport_->SetMainDataset(frxDBDataset1_.get());
  // Print.ini is read on every call, but only a call without a connection
  // uses what it says.
  const IniFile settings(SiteDir() / kSettingsFile);
  if (!connection_) OpenConnection(settings);
  if (!query_) query_ = std::make_unique<db::Query>(*connection_);
  frxDBDataset1_->SetQuery(query_.get());
}

// A connection that failed to open is not kept, so the next call tries
// again. [info] server names a database server shared by the site's PCs;
// without it the database is the file [info] dbname beside the program. A
// server's password is [info] password when Print.ini has one, else one of
// libpq's own sources. The file's key is [info] password when Print.ini
// gives one (a database of its own with a key of its own); else the
// program's key, Orvo.ini [db] password, so that a site that keys its
// database with a key of its own prints from it; else the installed key.
void ReportLibrary::OpenConnection(const IniFile& settings) {
  try {
    const std::string server = settings.ReadString(kSection, "server", "");
    if (!server.empty()) {
      const bool hasPassword = settings.HasKey(kSection, "password");
      const std::string password = settings.ReadString(kSection, "password", "");
      connection_ = db::Connection::OpenServer(server, hasPassword ? &password : nullptr, "OrvoManage report");
    } else {
      const std::string path =
          SiteDir().string() + "/" + settings.ReadString(kSection, "dbname", kDefaultDatabase);
      std::string key;
      if (settings.HasKey(kSection, "password"))
        key = settings.ReadString(kSection, "password", "");
      else
        key = IniFile(SiteDir() / kProgramSettingsFile).ReadString("db", "password", db::kInstalledKey);
      connection_ = db::Connection::Open(path, key);
    }
  } catch (const std::exception& e) {
    throw Failure(texts_.databaseOpenError, e.what());
  }
}

void ReportLibrary::OpenStatement(const std::string& statement) {
  query_->Close();
  query_->ClearSql();
  query_->SetSql(statement);
  try {
    query_->Open();
  } catch (const std::exception& e) {
    throw Failure(texts_.statementError, e.what());
  }
}

void ReportLibrary::LoadTemplate(const std::string& path) {
  // Callers written for Windows separate folders with backslashes.
  std::string file = path;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) std::replace(file.begin(), file.end(), '\\', '/');
  try {
    frxReport_->LoadFromFile(file);
  } catch (const TemplateError& e) {
    throw Failure(texts_.templateError, e.what());
  }
}

}  // namespace orvo::report
