#include "reportlib/render/PdfExport.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "reportlib/engine/PreparedReport.h"
#include "reportlib/render/PageLayout.h"
#include "reportlib/render/PagePainter.h"

namespace orvo::report {

bool ExportPdf(const PreparedReport& report, const QString& file, const QString& title) {
  QPdfWriter writer(file);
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
  return painter.end();
}

}  // namespace orvo::report
