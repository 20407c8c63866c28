#pragma once
// The report object: loads a template, is bound to its main dataset, and
// lays out the pages. Plain C++; painting, preview and exports build on the
// prepared pages.

#include <filesystem>
#include <memory>
#include <string>

#include "reportlib/engine/PreparedReport.h"
#include "reportlib/engine/Template.h"

namespace orvo::report {

class Dataset;

class Report {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Loading clears the report first. A missing file leaves it empty and
  // gives false; a file that is not a template throws TemplateError and
  // also leaves the report empty.
  bool LoadFromFile(const std::filesystem::path& file);
  void Load(ReportTemplate tpl);
  void Clear();
  bool IsEmpty() const { return !template_; }
  const ReportTemplate* Template() const { return template_.get(); }

  void SetMainDataset(const Dataset* dataset) { dataset_ = dataset; }
  const Dataset* MainDataset() const { return dataset_; }

  // What [Condition] prints: how the caller chose the rows, in its words.
  void SetCondition(std::string condition) { condition_ = std::move(condition); }
  const std::string& Condition() const { return condition_; }

  // Lays out the pages from the template and the dataset's rows as they are
  // now. An empty report prepares one blank page.
  void Prepare();
  const PreparedReport& PreparedPages() const { return prepared_; }

 private:
  std::string name_;
  std::shared_ptr<const ReportTemplate> template_;
  const Dataset* dataset_ = nullptr;
  std::string condition_;
  PreparedReport prepared_;
};

}  // namespace orvo::report
