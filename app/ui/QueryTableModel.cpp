#include "app/ui/QueryTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>
#include <QTableView>
#include <algorithm>
#include <climits>

#include "app/store/Language.h"
#include "common/DateTimeValue.h"
#include "common/RecTime.h"

namespace orvo {

namespace {

// Date-times are stored as 'yyyy-MM-dd HH:mm:ss'; a value stored as a
// number of days is shown the same way. The only date-times listed are the
// lock's record times, and the one a lock without a valid clock gives shows
// as "invalid time". Other texts are shown as they are.
QString DateTimeText(const CivilDateTime& t) {
  if (IsInvalidRecTime(t)) return TranslateText("invalid time");
  return QString::fromStdString(FormatDateTime(t));
}

QString DisplayText(const db::Value& value, db::ColumnKind kind) {
  if (value.IsNull()) return {};
  if (kind == db::ColumnKind::DateTime) {
    if (value.IsText()) {
      if (const auto t = ParseDateTime(value.AsText())) return DateTimeText(*t);
    } else {
      return DateTimeText(FromDateTimeValue(value.AsReal()));
    }
  }
  return QString::fromStdString(value.AsText());
}

}  // namespace

QueryTableModel::QueryTableModel(db::Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {
  watcher_ = query_.AddChangeWatcher([this](db::Query::Change change) { OnQueryChange(change); });
  StartShowing();
  Bind();
}

QueryTableModel::~QueryTableModel() { query_.RemoveWatcher(watcher_); }

void QueryTableModel::SetBindings(std::vector<ColumnBinding> bindings) {
  beginResetModel();
  bindings_ = std::move(bindings);
  Bind();
  endResetModel();
}

void QueryTableModel::SetTitle(int column, const QString& title) {
  if (column < 0 || column >= static_cast<int>(bindings_.size())) return;
  bindings_[static_cast<std::size_t>(column)].title = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void QueryTableModel::ShowIn(QTableView& view) {
  view.setModel(this);
  view.verticalHeader()->hide();
  view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
  view.horizontalHeader()->setStretchLastSection(true);
  TrackCurrentRow(view);
  FitColumns(view);
}

void QueryTableModel::FitColumns(QTableView& view) const {
  const QFontMetrics title = view.horizontalHeader()->fontMetrics();
  const double scale = std::max(1.0, view.fontMetrics().averageCharWidth() / 5.0);
  constexpr int kTitleMargin = 16;
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    const int column = static_cast<int>(i);
    const ColumnBinding& b = bindings_[i];
    view.setColumnWidth(column, std::max(static_cast<int>(b.width * scale),
                                         title.horizontalAdvance(b.title) + kTitleMargin));
    view.setColumnHidden(column, !b.visible);
  }
}

void QueryTableModel::TrackCurrentRow(QTableView& view) {
  const auto showInView = [this, &view](int row) {
    if (row < 0 || view.currentIndex().row() == row) return;
    const int column = view.currentIndex().isValid() ? view.currentIndex().column() : 0;
    view.setCurrentIndex(index(row, column));
    view.scrollTo(view.currentIndex());
  };
  connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && query_.IsOpen()) query_.SetCurrentRow(current.row());
          });
  connect(this, &QueryTableModel::currentRowMoved, &view, showInView);
  connect(this, &QAbstractItemModel::modelReset, &view,
          [this, showInView] { showInView(static_cast<int>(query_.CurrentRow())); });
}

void QueryTableModel::Bind() {
  queryColumns_.clear();
  for (const auto& binding : bindings_)
    queryColumns_.push_back(query_.IsOpen() ? query_.FindColumn(binding.field.toStdString()) : -1);
}

// The query has already changed when it tells Opened; it was closed before,
// so the view held no rows that could have gone stale. A list opens with
// the rows its query fetched first; when there are more, they are counted
// once the view has shown those (ShowAllRows), so that a list of a million
// rows shows its first rows at once.
void QueryTableModel::OnQueryChange(db::Query::Change change) {
  switch (change) {
    case db::Query::Change::Closing:
      beginResetModel();
      break;
    case db::Query::Change::Closed:
      ++generation_;
      shownRows_ = 0;
      Bind();
      endResetModel();
      break;
    case db::Query::Change::Opened:
      beginResetModel();
      StartShowing();
      Bind();
      endResetModel();
      break;
    case db::Query::Change::RowsAppended:
      ShowAllRows();
      break;
    case db::Query::Change::RowMoved:
      if (query_.CurrentRow() >= shownRows_) ShowAllRows();
      emit currentRowMoved(static_cast<int>(query_.CurrentRow()));
      break;
  }
}

void QueryTableModel::StartShowing() {
  ++generation_;
  shownRows_ = 0;
  if (!query_.IsOpen()) return;
  const auto known = query_.KnownRowCount();
  shownRows_ = Clamped(known ? *known : query_.FetchedRowCount());
  if (!known) QTimer::singleShot(0, this, [this, g = generation_] {
    if (g == generation_) ShowAllRows();
  });
}

int QueryTableModel::Clamped(std::int64_t rows) {
  return static_cast<int>(std::min<std::int64_t>(rows, INT_MAX));
}

void QueryTableModel::ShowAllRows() {
  if (!query_.IsOpen()) return;
  int all = shownRows_;
  try {
    all = Clamped(query_.RowCount());
  } catch (const db::Error&) {
    // Counting failed (the engine's error while stepping): the rows already
    // shown stay; the view shows what it can.
    return;
  }
  if (all <= shownRows_) return;
  beginInsertRows(QModelIndex(), shownRows_, all - 1);
  shownRows_ = all;
  endInsertRows();
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !query_.IsOpen()) return 0;
  return shownRows_;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(bindings_.size());
}

QString QueryTableModel::CellText(int row, int column) const {
  const int queryColumn = queryColumns_[static_cast<std::size_t>(column)];
  if (queryColumn < 0) return {};
  try {
    return DisplayText(query_.At(row, queryColumn), query_.Kind(queryColumn));
  } catch (const db::Error&) {
    // A view paints from inside Qt's event loop, where no exception may
    // pass; a row the engine cannot deliver shows empty.
    return {};
  }
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
      index.column() >= columnCount())
    return {};
  return CellText(index.row(), index.column());
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  const auto& binding = bindings_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return binding.title;
  if (role == Qt::TextAlignmentRole) return static_cast<int>(binding.titleAlignment);
  return {};
}

}  // namespace orvo
