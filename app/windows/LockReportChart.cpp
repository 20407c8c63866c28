#include "app/windows/LockReportChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegend>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

#include "app/store/Language.h"
#include "app/ui/HandlerFrame.h"
#include "app/ui/Messages.h"
#include "reportlib/ui/SaveFileDialog.h"

namespace orvo {
namespace {

constexpr const char* kNoRecords = "no records to chart";
constexpr const char* kUnknownOpenType = "unknown open type";
constexpr const char* kOpenings = "openings";
constexpr const char* kNotWritten = "the picture could not be written to %1";
constexpr const char* kNotPrinted = "the chart could not be printed";

QString Tr(const char* text) { return TranslateText(text, true); }

QChartView* NewChartView(const char* name, QWidget* parent) {
  auto* chart = new QChart;
  // Drawn at once: a picture saved or printed right after a query shows
  // the rows, not a bar halfway up.
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setVisible(false);
  // The room goes to the bars: three pictures share a window that may be
  // small.
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 2, 4, 2));
  chart->layout()->setContentsMargins(2, 2, 2, 2);
  auto* view = new QChartView(chart, parent);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(260, 110);
  return view;
}

// Counts are whole numbers: ticks at a step of 1, 2 or 5 times a power of
// ten, at most `ticks` of them above 0, from 0 to the step above the
// largest count.
void CountAxis(QValueAxis& axis, std::int64_t most, int ticks) {
  std::int64_t step = 1;
  for (std::int64_t scale = 1;; scale *= 10) {
    step = most <= ticks * scale ? scale : most <= 2 * ticks * scale ? 2 * scale : most <= 5 * ticks * scale ? 5 * scale : 0;
    if (step > 0) break;
  }
  axis.setLabelFormat(QStringLiteral("%d"));
  axis.setTickType(QValueAxis::TicksDynamic);
  axis.setTickAnchor(0);
  axis.setTickInterval(static_cast<qreal>(step));
  axis.setRange(0, static_cast<qreal>(std::max<std::int64_t>(1, (most + step - 1) / step) * step));
}

// A size smaller than the window's text: three pictures share the room.
QFont Smaller(QFont font) {
  font.setPointSizeF(font.pointSizeF() * 0.85);
  return font;
}

// Empties a chart and gives it its title, the series and its two axes.
void Fill(QChart& chart, const char* title, QAbstractSeries* series, QAbstractAxis* horizontal, QAbstractAxis* vertical) {
  chart.removeAllSeries();
  for (QAbstractAxis* a : chart.axes()) {
    chart.removeAxis(a);
    delete a;
  }
  chart.setTitle(Tr(title));
  chart.addSeries(series);
  for (QAbstractAxis* a : {horizontal, vertical}) a->setLabelsFont(Smaller(a->labelsFont()));
  chart.addAxis(horizontal, Qt::AlignBottom);
  chart.addAxis(vertical, Qt::AlignLeft);
  series->attachAxis(horizontal);
  series->attachAxis(vertical);
}

// The horizontal axis of bars that stand at 0, 1, 2 ...; Fit names them.
QCategoryAxis* NewBarAxis() {
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  return axis;
}

// Each Draw function returns the largest count its bars show.
std::int64_t DrawDays(QChart& chart, const TRecordChart& counts) {
  auto* series = new QStackedBarSeries;
  for (std::size_t k = 0; k < counts.openTypes.size(); ++k) {
    const QString& name = counts.openTypes[k];
    auto* set = new QBarSet(name.isEmpty() ? Tr(kUnknownOpenType) : name);
    for (const TDayOpenings& d : counts.days) set->append(static_cast<qreal>(d.byOpenType[k]));
    series->append(set);
  }
  std::int64_t most = 0;
  for (const TDayOpenings& d : counts.days) {
    std::int64_t all = 0;
    for (const std::int64_t n : d.byOpenType) all += n;
    most = std::max(most, all);
  }
  Fill(chart, "openings per day", series, NewBarAxis(), new QValueAxis);
  chart.legend()->setVisible(!counts.openTypes.empty());
  chart.legend()->setAlignment(Qt::AlignRight);
  chart.legend()->setFont(Smaller(chart.legend()->font()));
  return most;
}

std::int64_t DrawHours(QChart& chart, const TRecordChart& counts) {
  auto* set = new QBarSet(Tr(kOpenings));
  for (const std::int64_t n : counts.hours) set->append(static_cast<qreal>(n));
  auto* hours = NewBarAxis();
  auto* series = new QBarSeries;
  series->append(set);
  Fill(chart, "openings per hour of the day", series, hours, new QValueAxis);
  return *std::max_element(counts.hours.begin(), counts.hours.end());
}

std::int64_t DrawUsers(QChart& chart, const TRecordChart& counts) {
  auto* set = new QBarSet(Tr(kOpenings));
  auto* users = new QBarCategoryAxis;
  // A horizontal bar chart draws its first bar at the bottom: the user who
  // opened most goes last, to stand on top.
  for (auto u = counts.topUsers.rbegin(); u != counts.topUsers.rend(); ++u) {
    set->append(static_cast<qreal>(u->openings));
    const QString number = QString::number(u->userId);
    users->append(u->name.isEmpty() ? number : u->name + " (" + number + ")");
  }
  auto* series = new QHorizontalBarSeries;
  series->append(set);
  Fill(chart, "users who opened most", series, new QValueAxis, users);
  return counts.topUsers.empty() ? 0 : counts.topUsers.front().openings;
}

// The labels of the days' bars: the year shows only when the days are not
// all of one.
QStringList DayLabels(const TRecordChart& counts) {
  const bool oneYear = counts.days.empty() || counts.days.front().day.year() == counts.days.back().day.year();
  QStringList labels;
  for (const TDayOpenings& d : counts.days)
    labels << d.day.toString(oneYear ? QStringLiteral("MM-dd") : QStringLiteral("yyyy-MM-dd"));
  return labels;
}

QStringList HourLabels() {
  QStringList labels;
  for (int h = 0; h < 24; ++h) labels << QString::number(h);
  return labels;
}

}  // namespace

// Fits a chart's axes to its plot whenever the plot changes its size: the
// counts get as many ticks as have room one above the other, and a row of
// bars (days, hours) as many labels as fit side by side: all 31 days of a
// month on a wide screen, every fifth on a small one.
void TLockReportChart::Fit(QChart& chart, TAxisFit& fit) {
  const QRectF plot = chart.plotArea();
  for (QAbstractAxis* axis : chart.axes()) {
    if (auto* bars = qobject_cast<QCategoryAxis*>(axis)) {
      LabelBars(*bars, plot.width(), fit);
    } else if (auto* counts = qobject_cast<QValueAxis*>(axis)) {
      const bool upright = counts->orientation() == Qt::Vertical;
      const QFontMetrics metrics(counts->labelsFont());
      const int each = upright ? 2 * metrics.height() : metrics.horizontalAdvance(QString::number(fit.most)) + 24;
      const int ticks = std::clamp(static_cast<int>((upright ? plot.height() : plot.width()) / each), 1, 5);
      if (ticks == fit.ticks && counts->tickInterval() > 0) continue;
      fit.ticks = ticks;
      CountAxis(*counts, fit.most, ticks);
    }
  }
}

void TLockReportChart::LabelBars(QCategoryAxis& axis, qreal width, TAxisFit& fit) {
  const QFontMetrics metrics(axis.labelsFont());
  int widest = 1;
  for (const QString& label : fit.labels) widest = std::max(widest, metrics.horizontalAdvance(label));
  const int count = static_cast<int>(fit.labels.size());
  // Each label is given the room of the bars up to the next one, less a
  // margin: half its width again keeps it clear of eliding.
  const int room = std::max(1, static_cast<int>(width) / (widest * 3 / 2 + 8));
  const int step = std::max(1, (count + room - 1) / room);
  if (step == fit.step && axis.count() > 0) return;
  fit.step = step;
  for (const QString& label : axis.categoriesLabels()) axis.remove(label);
  axis.setStartValue(-0.5);
  axis.setRange(-0.5, std::max(count, 1) - 0.5);
  for (int i = 0; i < count; i += step) axis.append(fit.labels[i], i);
}

TLockReportChart::TLockReportChart(QWidget* parent) : QWidget(parent) {
  lblNoRecords = new QLabel(kNoRecords, this);
  lblNoRecords->setObjectName("lblNoRecords");
  lblNoRecords->setVisible(false);
  btnSavePng = new QPushButton("Save as PNG", this);
  btnSavePng->setObjectName("btnSavePng");
  btnPrintChart = new QPushButton("Print", this);
  btnPrintChart->setObjectName("btnPrintChart");
  for (QPushButton* b : {btnSavePng, btnPrintChart}) b->setMinimumSize(75, 25);

  pnlCharts = new QWidget(this);
  pnlCharts->setObjectName("pnlCharts");
  pnlCharts->setAutoFillBackground(true);
  chvDays = NewChartView("chvDays", pnlCharts);
  chvHours = NewChartView("chvHours", pnlCharts);
  chvUsers = NewChartView("chvUsers", pnlCharts);
  auto* grid = new QGridLayout(pnlCharts);
  grid->setContentsMargins(0, 0, 0, 0);
  // The users stand in a column of their own, as tall as the window allows:
  // ten names one above the other need the height.
  grid->addWidget(chvDays, 0, 0);
  grid->addWidget(chvHours, 1, 0);
  grid->addWidget(chvUsers, 0, 1, 2, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->setRowStretch(0, 3);  // the days' legend lists every open type
  grid->setRowStretch(1, 2);

  auto* bar = new QHBoxLayout;
  bar->addWidget(lblNoRecords);
  bar->addStretch();
  bar->addWidget(btnSavePng);
  bar->addWidget(btnPrintChart);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(6, 6, 6, 6);
  rows->addLayout(bar);
  rows->addWidget(pnlCharts, 1);

  connect(&DaysChart(), &QChart::plotAreaChanged, this, [this] { Fit(DaysChart(), days_); });
  connect(&HoursChart(), &QChart::plotAreaChanged, this, [this] { Fit(HoursChart(), hours_); });
  connect(&UsersChart(), &QChart::plotAreaChanged, this, [this] { Fit(UsersChart(), users_); });
  connect(btnSavePng, &QPushButton::clicked, this, Handler(this, &TLockReportChart::btnSavePngClick));
  connect(btnPrintChart, &QPushButton::clicked, this, Handler(this, &TLockReportChart::btnPrintChartClick));
  Draw(counts_);
}

QChart& TLockReportChart::DaysChart() const { return *chvDays->chart(); }
QChart& TLockReportChart::HoursChart() const { return *chvHours->chart(); }
QChart& TLockReportChart::UsersChart() const { return *chvUsers->chart(); }

void TLockReportChart::ListChanged() {
  stale_ = true;
  if (!isVisible()) return;
  if (list_ && list_->IsOpen()) {
    // Read to its end now: the list's count is then known before its grid
    // asks for it, and needs no counting statement of its own.
    RunHandler([this] { Refresh(); });
    return;
  }
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    RunHandler([this] { RefreshWhenDue(); });
  });
}

void TLockReportChart::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RunHandler([this] { RefreshWhenDue(); });
}

void TLockReportChart::RefreshWhenDue() {
  if (stale_ && isVisible()) Refresh();
}

void TLockReportChart::Refresh() {
  stale_ = false;
  // A list that cannot be read to its end draws nothing rather than part
  // of it; the error goes on to the handler's error window.
  TRecordChart counts;
  try {
    counts = list_ ? CountListedRecords(*list_) : TRecordChart{};
  } catch (...) {
    Draw(TRecordChart{});
    throw;
  }
  Draw(counts);
}

void TLockReportChart::Draw(const TRecordChart& chart) {
  counts_ = chart;
  days_ = {DayLabels(counts_), 0, DrawDays(DaysChart(), counts_), 0};
  hours_ = {HourLabels(), 0, DrawHours(HoursChart(), counts_), 0};
  users_ = {{}, 0, DrawUsers(UsersChart(), counts_), 0};
  Fit(DaysChart(), days_);
  Fit(HoursChart(), hours_);
  Fit(UsersChart(), users_);
  lblNoRecords->setVisible(counts_.records == 0);
}

QPixmap TLockReportChart::Picture() const { return pnlCharts->grab(); }

void TLockReportChart::btnSavePngClick() {
  const QString file = report::AskFileToSave(this, "dlgSavePng", Tr("Save as PNG"),
                                             TranslateText("PNG image (*.png)"), "png");
  if (file.isEmpty()) return;
  if (!Picture().save(file, "PNG")) ShowTranslatedTip(Tr(kNotWritten).arg(file));
}

void TLockReportChart::btnPrintChartClick() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(TranslateText("Lock Report"));
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName("dlgPrintChart");
  if (dialog.exec() != QDialog::Accepted) return;

  // The pictures as on the screen, scaled to fill the page as far as their
  // shape allows.
  QPainter painter;
  if (!painter.begin(&printer)) {
    ShowTip(kNotPrinted);
    return;
  }
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QSize size = pnlCharts->size();
  const qreal scale = std::min(page.width() / size.width(), page.height() / size.height());
  painter.scale(scale, scale);
  pnlCharts->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  if (!painter.end()) ShowTip(kNotPrinted);
}

}  // namespace orvo
