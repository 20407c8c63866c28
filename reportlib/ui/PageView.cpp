/*
 * A widget that draws the current page of a prepared report as white paper with a shadow on a grey
 * desk, sized to the page at the current zoom plus a border. SetPage and SetZoom clamp their input
 * and repaint. SetFit works out a zoom from a viewport size and passes it through SetZoom.
 * Painting hands the page to PaintPage after moving the origin to the paper's corner.
 */
#include "reportlib/ui/PageView.h"

#include <QPainter>

#include <algorithm>
#include <exception>

#include "reportlib/engine/PreparedReport.h"
#include "reportlib/render/PagePainter.h"

namespace orvo::report {
namespace {
constexpr int kDesk = 16;  // px of desk around the paper
}

// The report is held by reference and must outlive the view.
PageView::PageView(const PreparedReport& report, QWidget* parent)
    : QWidget(parent), report_(report) {
  setObjectName("pageView");
  setAutoFillBackground(false);
  resize(sizeHint());
}

// For example, 210 mm at 96 dpi and zoom 1 gives about 794 px.
QSizeF PageView::PageSizePx(double zoom) const {
  const double pxPerMm = logicalDpiX() * zoom / 25.4;
  return {report_.Page().Width() * pxPerMm, report_.Page().Height() * pxPerMm};
}

QSize PageView::sizeHint() const {
  const QSizeF page = PageSizePx(zoom_);
  return QSize(static_cast<int>(page.width()) + 2 * kDesk,
               static_cast<int>(page.height()) + 2 * kDesk);
}

void PageView::SetPage(int index) {
  // With no pages the upper bound is 0, so the index stays 0 instead of clamp getting a reversed
  // range.
  page_ = std::clamp(index, 0, std::max(report_.PageCount() - 1, 0));
  update();
}

void PageView::SetZoom(double zoom) {
  // The resize to the new hint lets the enclosing scroll area update its scroll bars.
  zoom_ = std::clamp(zoom, 0.1, 8.0);
  resize(sizeHint());
  update();
}

void PageView::SetFit(Fit fit, QSize viewport) {
  const QSizeF real = PageSizePx(1.0);
  // A viewport narrower than the two borders gives a negative zoom, which SetZoom raises to 0.1.
  const double byWidth = (viewport.width() - 2.0 * kDesk) / real.width();
  const double byHeight = (viewport.height() - 2.0 * kDesk) / real.height();
  if (fit == Fit::Width) SetZoom(byWidth);
  if (fit == Fit::Page) SetZoom(std::min(byWidth, byHeight));
}

void PageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
  const QSizeF page = PageSizePx(zoom_);
  // The paper is centred when the widget is wider than the page; otherwise it is pinned to the
  // left border.
  const QRectF paper(std::max<double>(kDesk, (width() - page.width()) / 2), kDesk, page.width(),
                     page.height());
  // The shadow is offset 3 px and drawn first, so the paper hides all of it except the right and
  // bottom edges.
  painter.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
  painter.fillRect(paper, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(paper.topLeft());
  // No exception may leave a paint event; a page whose rows cannot be read
  // says so on the page.
  try {
    PaintPage(painter, report_, page_, zoom_);
  } catch (const std::exception& e) {
    painter.setPen(Qt::red);
    painter.drawText(QRectF(QPointF(0, 0), paper.size()), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromUtf8(e.what()));
  }
}

}  // namespace orvo::report
