#pragma once
// The model behind the grids: a table over a db::Query. Each grid column is
// bound to one of the query's columns by name, without regard to case; a
// binding whose field the query lacks shows empty cells. The model follows
// the query (it resets when the query opens or closes, grows when rows are
// appended) and asks it only for the rows the view paints; the rows of a
// long list are counted only after its first rows are shown, so a list of a
// million rows opens at once.
//
// The query must outlive the model. Titles are shown as given: the window
// translates them.

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "db/Database.h"

class QTableView;

namespace orvo {

struct ColumnBinding {
  QString field;  // the query's column
  QString title;
  int width = 64;  // pixels
  bool visible = true;
  Qt::Alignment titleAlignment = Qt::AlignCenter;
};

class QueryTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit QueryTableModel(db::Query& query, QObject* parent = nullptr);
  ~QueryTableModel() override;

  db::Query& query() const { return query_; }

  void SetBindings(std::vector<ColumnBinding> bindings);
  const std::vector<ColumnBinding>& Bindings() const { return bindings_; }
  void SetTitle(int column, const QString& title);

  // Makes the view a grid of the program over this model: no row numbers,
  // rows as high as the font needs, the last column taking the rest, and
  // the view's current row kept together with the query's (TrackCurrentRow).
  // The view must outlive the model.
  void ShowIn(QTableView& view);

  // Gives the view's columns the bindings' widths and visibility. The
  // widths are pixels at the small font the windows were drawn with, about
  // 5 pixels a character: they grow with the font shown, and no column is
  // narrower than its title. Call again once the titles are translated.
  void FitColumns(QTableView& view) const;

  // Keeps the view's current row and the query's current row together, as
  // the windows' handlers read the fields of the row the operator chose; a
  // row the query moves to is scrolled into sight. Call after
  // view.setModel(this); the view must outlive the model.
  void TrackCurrentRow(QTableView& view);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 signals:
  // The query's current row moved; -1 when it has none.
  void currentRowMoved(int row);

 private:
  void OnQueryChange(db::Query::Change change);
  // The rows shown of a query just opened: those fetched, the rest once
  // counted.
  void StartShowing();
  // Grows the rows shown to every row of the query (counting them).
  void ShowAllRows();
  static int Clamped(std::int64_t rows);
  void Bind();
  QString CellText(int row, int column) const;

  db::Query& query_;
  int watcher_ = 0;
  std::vector<ColumnBinding> bindings_;
  std::vector<int> queryColumns_;  // per binding; -1 when the query lacks the field
  int shownRows_ = 0;
  int generation_ = 0;  // one per opening, so that a late count finds its own list
};

}  // namespace orvo
