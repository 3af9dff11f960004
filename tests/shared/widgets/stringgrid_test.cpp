/*
 * Checks the grid's two ways of counting rows: its own calls take row 0 as the title row and data
 * from 1, while Qt's table calls count data rows from 0, so grid row r is Qt row r - 1. The tests
 * write through one side and read back through the other.
 */
#include "shared/widgets/stringgrid.h"

#include <gtest/gtest.h>

#include <QHeaderView>

using namespace widgets;

namespace {

TEST(StringGridTest, RowZeroIsTheTitleRowAndDataRowsCountFromOne) {
  StringGrid grid;
  grid.setColumnCount(2);
  grid.setGridRowCount(3);
  EXPECT_EQ(grid.gridRowCount(), 3);
  EXPECT_EQ(grid.rowCount(), 2);  // two data rows below the title row

  grid.setCell(1, 0, "Titel");
  grid.setCell(0, 1, "erste");
  grid.setCell(1, 2, "zweite");
  grid.setCell(1, 2, "überschrieben");
  EXPECT_EQ(grid.cell(1, 0), "Titel");
  EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Titel"));
  EXPECT_EQ(grid.cell(0, 1), "erste");
  EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("erste"));
  EXPECT_EQ(grid.cell(1, 2), "überschrieben");
  EXPECT_EQ(grid.cell(0, 2), "");  // never written
  EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsEditable);
}

TEST(StringGridTest, GrowingKeepsTheCellsAndTheSelectedRowStartsAtOne) {
  StringGrid grid;
  grid.setColumnCount(1);
  grid.setGridRowCount(2);
  // No cell has been made current yet, and the first data row still counts as selected.
  EXPECT_EQ(grid.selectedRow(), 1);
  grid.setCell(0, 1, "bleibt");
  grid.setGridRowCount(5);
  EXPECT_EQ(grid.cell(0, 1), "bleibt");
  // Qt's call takes the row first, counted from 0, so 3 becomes grid row 4; setCell takes the
  // column first.
  grid.setCurrentCell(3, 0);
  EXPECT_EQ(grid.selectedRow(), 4);
}

TEST(StringGridTest, EveryRowHasTheSameHeightAndColumnsCanBeNarrow) {
  StringGrid grid;
  grid.setColumnCount(2);
  grid.setGridRowCount(3);
  grid.setDefaultRowHeight(18);
  EXPECT_EQ(grid.rowHeight(0), 18);
  EXPECT_EQ(grid.horizontalHeader()->height(), 18);
  grid.setColumnWidth(0, 20);
  EXPECT_EQ(grid.columnWidth(0), 20);
  EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

TEST(StringGridTest, ACellsRectHoldsThatCellInTheViewport) {
  StringGrid grid;
  grid.setColumnCount(3);
  grid.setGridRowCount(4);
  grid.setDefaultRowHeight(18);
  grid.resize(300, 200);
  for (int row = 1; row <= 3; ++row)
    for (int column = 0; column < 3; ++column) grid.setCell(column, row, "x");
  // Pairs are column, then grid row: {1, 3} must match Qt's item(2, 1).
  for (const auto& [column, row] : {std::pair{0, 1}, std::pair{2, 1}, std::pair{1, 3}}) {
    const QRect rect = grid.cellRect(column, row);
    EXPECT_EQ(rect.topLeft(),
              QPoint(grid.columnViewportPosition(column), grid.rowViewportPosition(row - 1)));
    EXPECT_EQ(grid.itemAt(rect.center()), grid.item(row - 1, column)) << column << "," << row;
  }
}

}  // namespace
