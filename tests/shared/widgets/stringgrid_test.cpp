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
  EXPECT_EQ(grid.selectedRow(), 1);
  grid.setCell(0, 1, "bleibt");
  grid.setGridRowCount(5);
  EXPECT_EQ(grid.cell(0, 1), "bleibt");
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

}  // namespace
