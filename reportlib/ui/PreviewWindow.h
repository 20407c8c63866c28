#pragma once
// The report preview: a modal, maximised window with the prepared pages,
// page navigation, zoom, print, save as PDF and export to XLS.

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace orvo::report {

struct EngineTexts;
class PageView;
class PreparedReport;
namespace xls {
class XlsExport;
}

class PreviewWindow : public QDialog {
  Q_OBJECT

 public:
  PreviewWindow(const PreparedReport& report, const xls::XlsExport& exporter,
                const EngineTexts& texts, QWidget* parent = nullptr);

  int CurrentPage() const;  // 1-based

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildToolBar(QToolBar* bar);
  void GoTo(int page);  // 1-based
  void ApplyZoom();
  void Guarded(const QString& what, const std::function<void()>& step);
  void PrintPages();
  void PrintOnPrinter();
  void SavePdf();
  void ExportXls();

  const PreparedReport& report_;
  const xls::XlsExport& exporter_;
  const EngineTexts& texts_;
  PageView* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QSpinBox* pageEdit_ = nullptr;
  QLabel* pageCount_ = nullptr;
  QComboBox* zoom_ = nullptr;
};

}  // namespace orvo::report
