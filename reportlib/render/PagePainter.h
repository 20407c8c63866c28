#pragma once
// Paints one prepared page with QPainter, on screen, printer or PDF alike.

class QPainter;
class QRectF;

namespace orvo::report {

class PreparedReport;

// Paints page `index` (0-based) with its top left corner at the painter's
// origin. `zoom` 1 is the page's real size at the device's resolution.
void PaintPage(QPainter& painter, const PreparedReport& report, int index, double zoom);

}  // namespace orvo::report
