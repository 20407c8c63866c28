#include "reportlib/render/PdfExport.h"

#include <QSaveFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "reportlib/engine/PreparedReport.h"
#include "reportlib/render/PageLayout.h"
#include "reportlib/render/PagePainter.h"

namespace orvo::report {

// The file is written under a temporary name and takes its own name only
// when every page is in it: a failed export leaves no half file behind.
bool ExportPdf(const PreparedReport& report, const QString& file, const QString& title) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  {
    QPdfWriter writer(&out);
    writer.setTitle(title);
    writer.setCreator("OrvoManage");
    writer.setResolution(600);
    writer.setPageLayout(PageLayoutOf(report.Page()));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    for (int i = 0; i < report.PageCount(); ++i) {
      if (i > 0 && !writer.newPage()) return false;
      PaintPage(painter, report, i, 1.0);
    }
    if (!painter.end()) return false;
  }
  return out.commit();
}

}  // namespace orvo::report
