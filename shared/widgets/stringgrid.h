// A grid of texts as the windows use it: row 0 is the title row (drawn as the
// header, in its own colour), data rows are numbered from 1; no title column; every
// row has the same height; a click selects a whole row; cells are not editable; the
// user can drag the column widths.
#pragma once

#include <QColor>
#include <QTableWidget>
#include <string>

namespace widgets {

class StringGrid : public QTableWidget {
  Q_OBJECT
  Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
  Q_PROPERTY(int defaultRowHeight READ defaultRowHeight WRITE setDefaultRowHeight)

 public:
  explicit StringGrid(QWidget* parent = nullptr);

  QColor titleColor() const { return titleColor_; }
  void setTitleColor(const QColor& color);
  // Height of every row, the title row included.
  int defaultRowHeight() const { return rowHeight_; }
  void setDefaultRowHeight(int height);

  // Rows including the title row.
  int gridRowCount() const { return rowCount() + 1; }
  void setGridRowCount(int rows);

  // The text of a cell; row 0 is the title row.
  std::string cell(int column, int row) const;
  void setCell(int column, int row, const std::string& text);
  // Where a data row's cell lies in the viewport (row 1 is the first data row).
  QRect cellRect(int column, int row) const;
  // The tooltip of a cell that has a text; "" for none.
  void setCellHint(int column, int row, const std::string& hint);

  // The selected data row; 1 while none has been chosen.
  int selectedRow() const;
  // Width inside the frame and without a shown scroll bar.
  int clientWidth() const;
  // The last column takes the client width that the others leave. The grid's lines lie
  // inside its cells, so the columns fill the client width exactly.
  void FillLastColumn();

 private:
  void styleTitleRow();

  QColor titleColor_;
  int rowHeight_ = 16;
};

}  // namespace widgets
