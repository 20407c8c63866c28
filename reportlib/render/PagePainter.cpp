/*
 * Paints one page of a prepared report with a QPainter, turning each item's millimetre box into
 * device pixels. For every item it fills the background, draws the chosen frame sides and then
 * draws the text in the object's font, aligned and cut to fit. A Scale carries the pixels per
 * millimetre and the zoom. The painter's state is saved on entry and restored on every exit.
 */
#include "reportlib/render/PagePainter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>

#include <algorithm>

#include "reportlib/engine/PreparedReport.h"

namespace orvo::report {
namespace {

constexpr double kPadding = 1.0;  // mm between a frame and its text

// pxPerMm already includes the zoom, so calling the Scale turns template millimetres straight into
// device pixels. The zoom is also kept alone for font point sizes, which Qt scales to the device
// itself.
struct Scale {
  double pxPerMm;
  double zoom;
  double operator()(double mm) const { return mm * pxPerMm; }
};

QFont FontOf(const FontSpec& wanted, const Scale& scale) {
  QFont font(QString::fromStdString(wanted.family));
  // Only the zoom scales points, not the dpi. The 0.5 pt floor keeps a tiny zoom from giving a
  // zero size: 10 pt at zoom 0.04 would be 0.4 pt and becomes 0.5.
  font.setPointSizeF(std::max(wanted.size * scale.zoom, 0.5));
  font.setBold(wanted.bold);
  return font;
}

// An alignment other than Center or Right is left; a vertical one other than Top or Bottom is
// centred.
int Flags(const TextObject& object) {
  int flags = object.align == HAlign::Center  ? Qt::AlignHCenter
              : object.align == HAlign::Right ? Qt::AlignRight
                                              : Qt::AlignLeft;
  flags |= object.valign == VAlign::Top      ? Qt::AlignTop
           : object.valign == VAlign::Bottom ? Qt::AlignBottom
                                             : Qt::AlignVCenter;
  return flags;
}

void PaintFrame(QPainter& painter, const FrameSpec& frame, const QRectF& r, const Scale& scale) {
  if (!frame.Any()) return;
  QPen pen(Qt::black);
  // The frame width in mm becomes pixels but never less than one, so a thin line stays visible at
  // low zoom.
  pen.setWidthF(std::max(scale(frame.width), 1.0));
  painter.setPen(pen);
  if (frame.left) painter.drawLine(r.topLeft(), r.bottomLeft());
  if (frame.top) painter.drawLine(r.topLeft(), r.topRight());
  if (frame.right) painter.drawLine(r.topRight(), r.bottomRight());
  if (frame.bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// Lines longer than the object is wide end in an ellipsis rather than
// running into the next column.
QString Fitted(const QString& text, const QFontMetricsF& metrics, double width) {
  QStringList lines = text.split('\n');
  for (auto& line : lines) line = metrics.elidedText(line, Qt::ElideRight, width);
  return lines.join('\n');
}

// Gives the painter back as it was, also when reading a row throws.
class PainterState {
 public:
  explicit PainterState(QPainter& painter) : painter_(painter) { painter_.save(); }
  ~PainterState() { painter_.restore(); }
  PainterState(const PainterState&) = delete;
  PainterState& operator=(const PainterState&) = delete;

 private:
  QPainter& painter_;
};

}  // namespace

void PaintPage(QPainter& painter, const PreparedReport& report, int index, double zoom) {
  // 25.4 mm make an inch: at 96 dpi and zoom 1, one mm is about 3.78 px.
  const Scale scale{painter.device()->logicalDpiX() * zoom / 25.4, zoom};
  // Made before the loop, so the restore runs even when Items throws.
  const PainterState state(painter);
  for (const auto& item : report.Items(index)) {
    const TextObject& object = *item.object;
    const QRectF box(scale(item.left), scale(item.top), scale(item.width), scale(item.height));
    if (!object.fill.empty()) {
      const QColor fill(QString::fromStdString(object.fill));
      // A colour name Qt cannot parse paints no background at all.
      if (fill.isValid()) painter.fillRect(box, fill);
    }
    PaintFrame(painter, object.frame, box, scale);
    // Fill and frame are already drawn, so an empty cell keeps its borders.
    if (item.text.empty()) continue;
    const QFont font = FontOf(object.font, scale);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The padding narrows only the left and right sides; vertical alignment uses the full height
    // of the box.
    const QRectF inner = box.adjusted(scale(kPadding), 0, -scale(kPadding), 0);
    // The metrics are taken for the painter's device, so the cut widths match what drawText lays
    // out on screen, printer or PDF.
    const QFontMetricsF metrics(font, painter.device());
    painter.drawText(inner, Flags(object),
                     Fitted(QString::fromStdString(item.text), metrics, inner.width()));
  }
}

}  // namespace orvo::report
