// The grid model: columns bound by name, date-times shown alike, the model
// following its query, and a million rows opened without fetching them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <charconv>

#include "app/ui/QueryList.h"
#include "app/ui/QueryTableModel.h"
#include "common/DateTimeValue.h"
#include "db/CreateDatabase.h"
#include "db/Database.h"
#include "tests/support/ProgramFolder.h"

namespace orvo {
namespace {

constexpr const char* kKey = "k";

std::string Number(double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

class QueryTableModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_db_model";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  QueryTableModelTest() {
    const auto file = (dir_ / "m.mdb").string();
    db::CreateDatabase(file, kKey,
                       "create table people (id INTEGER, name TEXT, seen DATETIME, note TEXT);"
                       "insert into people values (1, 'Ann', '2011-03-05 14:07:09', '2011-03-05 14:07:09');"
                       "insert into people values (2, 'Bob', null, 'x');"
                       "insert into people values (3, 'Cy', '2012-01-01 00:00:00', null);");
    connection_ = db::Connection::Open(file, kKey);
    query_ = std::make_unique<db::Query>(*connection_);
  }

  void Open(const std::string& sql) {
    query_->SetSql(sql);
    query_->Open();
  }

  static QString Cell(const QueryTableModel& m, int row, int column) {
    return m.data(m.index(row, column)).toString();
  }

  test::TempDir dir_;
  std::unique_ptr<db::Connection> connection_;
  std::unique_ptr<db::Query> query_;
};

TEST_F(QueryTableModelTest, BindsColumnsByNameInAnyCase) {
  Open("select id as userId, name as realName, seen from people order by id");
  QueryTableModel model(*query_);
  model.SetBindings({{"USERID", "No.", 40, true, Qt::AlignCenter},
                     {"realname", "Name", 90, true, Qt::AlignCenter},
                     {"fingerMark", "Finger", 50, false, Qt::AlignCenter},  // not in the list
                     {"Seen", "Time", 140, true, Qt::AlignLeft}});
  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), 4);
  EXPECT_EQ(Cell(model, 0, 0), "1");
  EXPECT_EQ(Cell(model, 2, 1), "Cy");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Cell(model, row, 2), "") << row;
  EXPECT_EQ(Cell(model, 1, 3), "");  // null

  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Name");
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
  model.SetTitle(1, "姓名");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "姓名");

  QTableView view;
  view.setModel(&model);
  model.FitColumns(view);
  // At least the design width, and never narrower than the title.
  EXPECT_GE(view.columnWidth(1), 90);
  EXPECT_GE(view.columnWidth(0), view.horizontalHeader()->fontMetrics().horizontalAdvance("No."));
  EXPECT_TRUE(view.isColumnHidden(2));
  EXPECT_FALSE(view.isColumnHidden(3));
}

TEST_F(QueryTableModelTest, ShowsDateTimesAsTextInOneFormat) {
  const double value = ToDateTimeValue({2011, 3, 5, 14, 7, 9});
  connection_->Execute("create table events (n INTEGER, at DATETIME, note TEXT);"
                       "insert into events values (1, '2011-03-05 14:07:09', '2011-03-05 14:07:09');"
                       "insert into events values (2, " + Number(value) + ", '40607');"
                       "insert into events values (3, 40607, 'x');"
                       "insert into events values (4, 'not a time', null);"
                       "insert into events values (5, '2000-01-01 00:00:00', '2000-01-01 00:00:00');");
  Open("select n, at, note from events order by n");
  QueryTableModel model(*query_);
  model.SetBindings({{"at", "At"}, {"note", "Note"}});
  const char* expected[][2] = {
      {"2011-03-05 14:07:09", "2011-03-05 14:07:09"},
      {"2011-03-05 14:07:09", "40607"},  // only DATETIME columns are converted
      {"2011-03-05 00:00:00", "x"},
      {"not a time", ""},
      // the time a lock without a valid clock gives
      {"invalid time", "2000-01-01 00:00:00"},
  };
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(Cell(model, row, 0).toStdString(), expected[row][0]) << row;
    EXPECT_EQ(Cell(model, row, 1).toStdString(), expected[row][1]) << row;
  }
}

TEST_F(QueryTableModelTest, FollowsItsQuery) {
  QueryTableModel model(*query_);
  model.SetBindings({{"id", "No."}, {"name", "Name"}, {"label", "Label"}});
  int resets = 0;
  int aboutToReset = 0;
  QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { ++aboutToReset; });
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
    ++resets;
    EXPECT_EQ(aboutToReset, resets);
  });
  std::vector<int> moves;
  QObject::connect(&model, &QueryTableModel::currentRowMoved, [&](int row) { moves.push_back(row); });

  EXPECT_EQ(model.rowCount(), 0);  // closed
  Open("select id, name from people order by id");
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(Cell(model, 1, 1), "Bob");
  EXPECT_EQ(Cell(model, 1, 2), "");

  // A new statement may bring the field a binding waited for.
  Open("select id, name || '!' as LABEL from people where id > 1 order by id");
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(Cell(model, 0, 2), "Bob!");
  EXPECT_EQ(Cell(model, 0, 1), "");

  query_->Next();
  query_->First();
  EXPECT_EQ(moves, (std::vector<int>{1, 0}));

  query_->Close();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(resets, 4);  // open, reopen (close + open), close

  // Rows appended to the list are inserted, without a reset.
  Open("select id, name from people where id < 3 order by id");
  int inserted = 0;
  QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
  query_->AppendRows("select id, name from people where id = 3");
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(resets, 5);
}

TEST_F(QueryTableModelTest, KeepsTheViewsRowAndTheQuerysRowTogether) {
  QueryTableModel model(*query_);
  model.SetBindings({{"id", "No."}, {"name", "Name"}});
  QTableView view;
  view.setModel(&model);
  model.TrackCurrentRow(view);

  Open("select id, name from people order by id");
  EXPECT_EQ(view.currentIndex().row(), 0);  // the first row is current, as in the query

  view.setCurrentIndex(model.index(2, 1));  // the operator picks a row
  EXPECT_EQ(query_->CurrentRow(), 2);
  EXPECT_EQ(query_->Field("name").AsText(), "Cy");

  query_->First();  // a handler moves the query
  EXPECT_EQ(view.currentIndex().row(), 0);
  EXPECT_EQ(view.currentIndex().column(), 1);

  Open("select id, name from people where id > 1 order by id");
  EXPECT_EQ(view.currentIndex().row(), 0);
  EXPECT_EQ(query_->Field("id").AsInteger(), 2);
}

TEST_F(QueryTableModelTest, OpensAMillionRowsWithoutFetchingThemAll) {
  Open("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
       "select i as recordNo, 'Ann' as realName from n");
  QueryTableModel model(*query_);
  model.SetBindings({{"recordNo", "No.", 80}, {"realName", "Name", 120}});
  QTableView view;
  view.setModel(&model);
  view.resize(400, 300);
  view.show();
  view.grab();  // paints the first rows, before anything is counted
  EXPECT_GT(model.rowCount(), 0);
  EXPECT_EQ(query_->KnownRowCount(), std::nullopt);
  QApplication::processEvents();  // then the rows are counted
  EXPECT_EQ(model.rowCount(), 1000000);
  EXPECT_GT(query_->FetchedRowCount(), 0);
  EXPECT_LE(query_->FetchedRowCount(), 1000);

  view.scrollToBottom();
  view.grab();
  EXPECT_EQ(Cell(model, 999999, 0), "1000000");
  const QModelIndex bottom = view.indexAt(QPoint(5, view.viewport()->height() - 5));
  EXPECT_GT(bottom.row(), 999900);
}

// A window's list over a query that outlives it: while the list lives the
// window hears of every change and the grid shows the rows; once the list
// is gone (the window closed) the query opens again without telling anyone
// and without a model left behind on it.
TEST_F(QueryTableModelTest, AListTellsOfChangesOnlyWhileItLives) {
  int told = 0;
  {
    QTableView grid;
    TQueryList list(*query_, {{"name", "Name"}});
    list.ShowIn(grid);
    list.OnChange([&] { ++told; });
    EXPECT_FALSE(list.HasRows());
    Open("select id, name from people order by id");
    EXPECT_GT(told, 0);
    EXPECT_TRUE(list.HasRows());
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->index(1, 0).data().toString(), "Bob");
  }
  const int before = told;
  Open("select id, name from people where id = 2");
  query_->Last();
  EXPECT_EQ(told, before);
}

}  // namespace
}  // namespace orvo
