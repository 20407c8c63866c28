/*
 * Turns a template's page set-up into the Qt page layout that both the printer and the PDF writer
 * are given.
 */
#include "reportlib/render/PageLayout.h"

#include <QMarginsF>
#include <QPageSize>

#include "reportlib/engine/Template.h"

namespace orvo::report {

QPageLayout PageLayoutOf(const PageSetup& page) {
  // Any paper value other than A4 becomes Letter.
  const QPageSize size(page.paper == PaperSize::A4 ? QPageSize::A4 : QPageSize::Letter);
  const auto orientation = page.orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                     : QPageLayout::Landscape;
  // Zero margins put the painter's origin on the paper's corner, where the template's millimetre
  // positions start.
  return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace orvo::report
