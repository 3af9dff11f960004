/*
 * Presents a QTableWidget as a grid whose row 0 is the horizontal header, so grid row r is table
 * row r - 1. The cell methods choose between header item and table item by that rule. Rows and
 * columns have to exist before setCell, which drops a text outside them, and setCellHint has an
 * effect only on a cell that already has an item.
 */
#include "shared/widgets/stringgrid.h"

#include <QHeaderView>
#include <algorithm>

#include "shared/widgets/qtext.h"

namespace widgets {

StringGrid::StringGrid(QWidget* parent)
    : QTableWidget(parent), titleColor_(palette().button().color()) {
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setShowGrid(true);
  setDefaultRowHeight(rowHeight_);
  styleTitleRow();
}

void StringGrid::setTitleColor(const QColor& color) {
  titleColor_ = color;
  styleTitleRow();
}

void StringGrid::setDefaultRowHeight(int height) {
  rowHeight_ = height;
  // Qt's own minimum depends on style and font and may exceed a small height, so it is set to the
  // same value.
  verticalHeader()->setMinimumSectionSize(height);
  verticalHeader()->setDefaultSectionSize(height);
  horizontalHeader()->setFixedHeight(height);
}

void StringGrid::styleTitleRow() {
  // The title cells get the grid's lines like the data cells.
  horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: %1; border: none;"
                     " border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid);"
                     " padding: 0px 2px; }")
          .arg(titleColor_.name()));
}

void StringGrid::setGridRowCount(int rows) {
  const bool wasEmpty = rowCount() == 0;
  // The count includes the title row: 5 gives 4 data rows, 1 or less gives none.
  setRowCount(rows > 1 ? rows - 1 : 0);
  // Only the step from no data rows to some sets the current cell; growing a filled grid leaves
  // the user's row alone.
  if (wasEmpty && rowCount() > 0) setCurrentCell(0, 0);
}

std::string StringGrid::cell(int column, int row) const {
  const QTableWidgetItem* cellItem =
      row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
  return cellItem ? ToStdString(cellItem->text()) : std::string();
}

void StringGrid::setCell(int column, int row, const std::string& text) {
  // Cells exist only in the grid's rows and columns.
  Q_ASSERT(column < columnCount() && row < gridRowCount());
  if (column >= columnCount() || row >= gridRowCount()) return;
  const QString value = ToQString(text);
  QTableWidgetItem* existing = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
  if (existing) {
    existing->setText(value);
  } else if (row == 0) {
    setHorizontalHeaderItem(column, new QTableWidgetItem(value));
  } else {
    auto* created = new QTableWidgetItem(value);
    // Leaves out editing and dragging, which a new item would otherwise allow.
    created->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(row - 1, column, created);
  }
}

QRect StringGrid::cellRect(int column, int row) const {
  return visualRect(model()->index(row - 1, column));
}

void StringGrid::setCellHint(int column, int row, const std::string& hint) {
  QTableWidgetItem* existing = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
  if (existing) existing->setToolTip(ToQString(hint));
}

// Without a current cell currentRow() is -1 and the result is 1, even in a grid without data rows;
// table row 2 gives 3.
int StringGrid::selectedRow() const { return currentRow() >= 0 ? currentRow() + 1 : 1; }

int StringGrid::clientWidth() const { return viewport()->width(); }

void StringGrid::FillLastColumn() {
  const int last = columnCount() - 1;
  if (last < 0) return;
  QHeaderView* header = horizontalHeader();
  int rest = clientWidth();
  // With a client width of 300 and other columns of 100 and 120 the last one gets 80. If the
  // others need more than the width, rest turns negative and the minimum section size applies.
  for (int column = 0; column < last; ++column) rest -= header->sectionSize(column);
  if (rest != header->sectionSize(last))
    header->resizeSection(last, std::max(header->minimumSectionSize(), rest));
}

}  // namespace widgets
