#pragma once
// The Lock Report's chart page: three pictures of the rows the list holds
// (openings per day stacked by open type, per hour of the day, the ten
// users who opened most), with its own Save as PNG and Print. It counts the
// list again whenever the list opens, closes or grows, but only while it is
// shown: a list that nobody charts costs nothing more. An empty list draws
// empty axes and says so in a sentence.
//
// Its captions are English, as a window's, and are translated with the
// window that holds it (TranslateForm); the pictures' own texts are
// translated each time they are drawn.

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include "app/store/RecordChart.h"
#include "db/Database.h"

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QPushButton;

namespace orvo {

class TLockReportChart : public QWidget {
  Q_OBJECT

 public:
  explicit TLockReportChart(QWidget* parent = nullptr);

  // The list to chart; it must outlive the chart's showing (the window that
  // holds both ends them together). Call ListChanged on each change.
  void Follow(const db::Query& list) { list_ = &list; }
  // The list opened, closed or grew: counted again when shown, else when
  // next shown. An open list is counted at once; a closed one once the
  // interface is idle, as it is mostly opened again right away.
  void ListChanged();

  // Counts the list and draws it, at once.
  void Refresh();
  // Draws counts that are given.
  void Draw(const TRecordChart& chart);
  const TRecordChart& Counts() const { return counts_; }
  QChart& DaysChart() const;
  QChart& HoursChart() const;
  QChart& UsersChart() const;

  // The three pictures as they are on the screen.
  QPixmap Picture() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void btnSavePngClick();
  void btnPrintChartClick();
  void RefreshWhenDue();

  // What a chart's axes are fitted from: the labels of its row of bars
  // (none for the users, who are named one above the other) and every how
  // many are shown, its largest count and the ticks its axis has.
  struct TAxisFit {
    QStringList labels;
    int step = 0;
    std::int64_t most = 0;
    int ticks = 0;
  };
  static void Fit(QChart& chart, TAxisFit& fit);
  static void LabelBars(QCategoryAxis& axis, qreal width, TAxisFit& fit);

  const db::Query* list_ = nullptr;
  bool stale_ = true;
  bool refreshQueued_ = false;
  TRecordChart counts_;
  TAxisFit days_, hours_, users_;

  QLabel* lblNoRecords;
  QPushButton* btnSavePng;
  QPushButton* btnPrintChart;
  QWidget* pnlCharts;
  QChartView* chvDays;
  QChartView* chvHours;
  QChartView* chvUsers;
};

}  // namespace orvo
