// The Lock Report's chart over a real database: it shows exactly the rows
// the list holds (after a query, a narrower query, Clear DB), in the
// language's open type names; an empty list shows empty axes and a
// sentence, never an error; Save as PNG writes a picture that reads back,
// and says so when it cannot; Print goes through the print dialog (here its
// PDF printer).
#include "app/windows/UniLockReport.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QTimeEdit>

#include "app/ui/widgets/TLabeledEdit.h"
#include "app/windows/LockReportChart.h"
#include "tests/reportlib/ExternalTools.h"
#include "tests/support/LockedProgram.h"
#include "tests/windows/ReportRange.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/QtPrinters.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;

// "Password: 2 0 1": a bar set and its values.
Strings Sets(const QChart& chart) {
  Strings sets;
  for (QAbstractSeries* s : chart.series()) {
    for (QBarSet* set : static_cast<QAbstractBarSeries*>(s)->barSets()) {
      std::string line = set->label().toStdString() + ":";
      for (int i = 0; i < set->count(); ++i) line += " " + std::to_string(static_cast<int>(set->at(i)));
      sets.push_back(line);
    }
  }
  return sets;
}

// The labels of a chart's bars (as many as fit: here, with few bars, all).
Strings Categories(const QChart& chart) {
  Strings names;
  for (QAbstractAxis* a : chart.axes()) {
    QStringList labels;
    if (auto* bars = qobject_cast<QBarCategoryAxis*>(a)) labels = bars->categories();
    if (auto* bars = qobject_cast<QCategoryAxis*>(a)) labels = bars->categoriesLabels();
    for (const QString& name : labels) names.push_back(name.toStdString());
  }
  return names;
}

// Whether a picture has a pixel of about this colour.
bool HasColour(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 24)
        return true;
    }
  return false;
}

class LockReportChartTest : public ::testing::Test {
 protected:
  LockReportChartTest() : program({"--records", "1"}) {
    OpenLanguageFile(1);  // the English open type names and texts
    Exec("insert into ORVO_USERINFO(userId,userName,realName,userSex,thetime,userType,limited) values"
         "(5,5,'Li','',1,1,0),(7,7,'O''Neil','',1,1,0)");
    // Two days and a quiet one between, three open types and a code the
    // lookup table does not name, three users (9 has no name), and one row
    // on each side of the range that must not count.
    Exec("insert into ORVO_BACKUPRECORD(recordNo,userId,opTime,openType) values"
         "(1,5,'2026-11-30 23:59:59',1),"
         "(2,5,'2026-12-01 08:05:00',1),(3,5,'2026-12-01 08:59:59',2),(4,7,'2026-12-01 17:30:00',1),"
         "(5,9,'2026-12-03 00:00:00',1),(6,5,'2026-12-03 23:59:59',3),(7,7,'2026-12-03 12:00:00',99),"
         "(8,5,'2026-12-04 00:00:00',1)");
    window = std::make_unique<TfrmLockReport>();
    window->show();
    Range("2026-12-01 00:00:00", "2026-12-03 23:59:59");
    chart = window->findChild<TLockReportChart*>("chtRecords");
  }
  ~LockReportChartTest() override { LanguageFile.reset(); }

  void Exec(const std::string& sql) { ASSERT_TRUE(program.data->ExecuteSQL(sql)) << sql; }

  template <class Control = QPushButton>
  Control* Find(const char* name) const {
    auto* c = window->findChild<Control*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  void Range(const char* from, const char* to) { test::SetReportRange(*window, from, to); }

  // Queries and returns the notices it showed, once the interface is idle.
  QStringList Query(const char* id = "") {
    Find<TLabeledEdit>("eUserid")->setText(id);
    test::NoticeLog notices;
    Find("btnQuery")->click();
    QApplication::processEvents();
    return notices.Messages();
  }

  void ShowChart() {
    Find("btnChart")->click();
    QApplication::processEvents();
    ASSERT_TRUE(chart->isVisible());
  }

  QColor FirstBarColour() const {
    return static_cast<QAbstractBarSeries*>(chart->DaysChart().series().front())->barSets().front()->color();
  }

  bool SentenceShown() const { return chart->findChild<QLabel*>("lblNoRecords")->isVisible(); }

  test::LockedProgram program;
  std::unique_ptr<TfrmLockReport> window;
  TLockReportChart* chart = nullptr;
  QTemporaryDir dir;
};

TEST_F(LockReportChartTest, ShowsTheListedRowsPerDayPerHourAndByUser) {
  EXPECT_TRUE(Query().isEmpty());
  ShowChart();
  ASSERT_EQ(window->ReportQuery().RowCount(), 6);
  EXPECT_FALSE(SentenceShown());

  EXPECT_EQ(Categories(chart->DaysChart()), (Strings{"12-01", "12-02", "12-03"}));
  // Most openings first; the open type no lookup row names, last.
  EXPECT_EQ(Sets(chart->DaysChart()),
            (Strings{"Password: 2 0 1", "Fingerprint: 0 0 1", "IC card: 1 0 0", "Unknown open type: 0 0 1"}));
  Strings hours(24, "0");
  for (const auto& [h, n] : {std::pair{0, "1"}, {8, "2"}, {12, "1"}, {17, "1"}, {23, "1"}}) hours[h] = n;
  std::string hourLine = "Openings:";
  for (const std::string& n : hours) hourLine += " " + n;
  EXPECT_EQ(Sets(chart->HoursChart()), Strings{hourLine});
  // The user who opened most stands on top, which is the last bar.
  EXPECT_EQ(Categories(chart->UsersChart()), (Strings{"9", "O'Neil (7)", "Li (5)"}));
  EXPECT_EQ(Sets(chart->UsersChart()), Strings{"Openings: 1 2 3"});

  // A narrower query: the chart follows the list.
  EXPECT_TRUE(Query("7").isEmpty());
  EXPECT_EQ(Categories(chart->DaysChart()), (Strings{"12-01", "12-02", "12-03"}));
  EXPECT_EQ(Sets(chart->UsersChart()), Strings{"Openings: 2"});
  EXPECT_EQ(chart->Counts().records, 2);

  Find("btnChart")->click();  // the list again
  EXPECT_TRUE(Find<QWidget>("DBGrid1")->isVisible());
  EXPECT_FALSE(chart->isVisible());
}

// Nobody looks at the chart while the list is shown: it counts when shown.
TEST_F(LockReportChartTest, CountsOnlyOnceShown) {
  Query();
  EXPECT_EQ(chart->Counts().records, 0);
  ShowChart();
  EXPECT_EQ(chart->Counts().records, 6);
}

TEST_F(LockReportChartTest, AnEmptyListShowsEmptyAxesAndASentence) {
  ShowChart();
  EXPECT_TRUE(SentenceShown());  // nothing queried yet
  Range("2027-01-01 00:00:00", "2027-01-31 00:00:00");
  EXPECT_TRUE(Query().isEmpty());  // no error, no notice
  EXPECT_TRUE(SentenceShown());
  EXPECT_EQ(chart->findChild<QLabel*>("lblNoRecords")->text(), "No records to chart");
  EXPECT_TRUE(Categories(chart->DaysChart()).empty());
  EXPECT_TRUE(Sets(chart->DaysChart()).empty());
  EXPECT_EQ(chart->DaysChart().axes().size(), 2);

  // Clear DB empties the list, and the chart with it.
  Range("2026-12-01 00:00:00", "2026-12-03 23:59:59");
  Query();
  EXPECT_FALSE(SentenceShown());
  {
    test::NoticeLog yes(true);
    Find("btnClear")->click();
    QApplication::processEvents();
  }
  EXPECT_TRUE(SentenceShown());
  EXPECT_EQ(chart->Counts().records, 0);
}

// Saving: a readable PNG of the three pictures as shown; a file that
// cannot be written is said to be so, and nothing else happens.
TEST_F(LockReportChartTest, SavesThePicturesAsPng) {
  Query();
  ShowChart();
  auto save = [&](const QString& file) {
    test::NoticeLog notices;
    test::ModalAnswer answer([&](QWidget* w) {
      ASSERT_EQ(w->objectName(), "dlgSavePng");
      w->findChild<QLineEdit*>("fileNameEdit")->setText(file);
      static_cast<QDialog*>(w)->accept();
    });
    chart->findChild<QPushButton*>("btnSavePng")->click();
    return notices.Messages();
  };

  EXPECT_TRUE(save(dir.filePath("chart")).isEmpty());  // the suffix is added
  QImage picture(dir.filePath("chart.png"), "PNG");
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), chart->findChild<QWidget*>("pnlCharts")->size());
  EXPECT_TRUE(HasColour(picture, FirstBarColour()));

  QFile blocker(dir.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString bad = dir.filePath("file/chart.png");  // a folder that is a file
  EXPECT_EQ(save(bad), QStringList{"The picture could not be written to " + bad});
}

TEST_F(LockReportChartTest, PrintsThroughThePrintDialog) {
  Query();
  ShowChart();
  auto print = [&](const std::function<void(QDialog*)>& act) {
    test::ModalAnswer answer([&](QWidget* w) {
      ASSERT_EQ(w->objectName(), "dlgPrintChart");
      act(static_cast<QDialog*>(w));
    });
    chart->findChild<QPushButton*>("btnPrintChart")->click();
  };
  const QString pdf = dir.filePath("chart.pdf");
  print([](QDialog* d) { d->reject(); });
  EXPECT_FALSE(QFile::exists(pdf));
  print([&](QDialog* d) {
    d->findChild<QLineEdit*>("filename")->setText(pdf);
    d->accept();
  });
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(test::PdfPageCount(pdf), 1);
  // The page as poppler draws it holds the bars: the colour of the first
  // bar set, which nothing else on the page has.
  test::Run("pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, dir.filePath("page")});
  const QImage page(dir.filePath("page.png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(HasColour(page, FirstBarColour()));
}

}  // namespace
}  // namespace orvo
