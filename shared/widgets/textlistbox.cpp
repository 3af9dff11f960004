/*
 * Keeps texts in a QListWidget whose entries show a QString and carry the original bytes under
 * kLineRole. addLine stores both and finds the place in a sorted list; lineAt and lines give the
 * bytes back, while sorting and lookup compare the shown text. The column width depends on the
 * viewport, so setColumns and each resize run layColumns.
 */
#include "shared/widgets/textlistbox.h"

#include <QResizeEvent>
#include <algorithm>

#include "shared/widgets/qtext.h"

namespace widgets {

namespace {

constexpr int kLineRole = Qt::UserRole;

}  // namespace

TextListBox::TextListBox(QWidget* parent) : QListWidget(parent) { setUniformItemSizes(true); }

void TextListBox::setSorted(bool sorted) {
  sorted_ = sorted;
  // lines() returns a copy, which is needed because setLines clears the list before it adds.
  // Switching sorting off keeps the present order.
  if (sorted_) setLines(lines());
}

void TextListBox::setColumns(int columns) {
  columns_ = std::max(1, columns);
  bool several = columns_ > 1;
  setFlow(several ? QListView::TopToBottom : QListView::LeftToRight);
  setWrapping(several);
  setResizeMode(several ? QListView::Adjust : QListView::Fixed);
  setVerticalScrollBarPolicy(several ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  layColumns();
}

std::vector<std::string> TextListBox::lines() const {
  std::vector<std::string> result;
  result.reserve(count());
  for (int i = 0; i < count(); ++i) result.push_back(lineAt(i));
  return result;
}

void TextListBox::setLines(const std::vector<std::string>& lines) {
  clear();
  for (const std::string& line : lines) addLine(line);
}

int TextListBox::addLine(const std::string& text) {
  QString entry = ToQString(text);
  int index = count();
  if (sorted_) {
    // Binary search for the first entry greater than the new one.
    int low = 0;
    while (low < index) {
      int middle = (low + index) / 2;
      // An equal entry sends the search to the right: "abc" added to "ABC", "def" first meets
      // "def" and then "ABC", and gets index 1.
      if (item(middle)->text().compare(entry, Qt::CaseInsensitive) > 0)
        index = middle;
      else
        low = middle + 1;
    }
  }
  // The text shown may differ from the line (a name that is not UTF-8); the line's
  // bytes stay with the entry.
  auto* added = new QListWidgetItem(entry);
  added->setData(kLineRole, QByteArray::fromStdString(text));
  insertItem(index, added);
  return index;
}

std::string TextListBox::lineAt(int index) const {
  const QListWidgetItem* entry = item(index);
  if (!entry) return std::string();
  const QVariant line = entry->data(kLineRole);
  // An entry that did not come through addLine has no stored bytes, so its shown text is used.
  return line.isValid() ? line.toByteArray().toStdString() : ToStdString(entry->text());
}

int TextListBox::indexOfText(const std::string& text) const {
  QString wanted = ToQString(text);
  for (int i = 0; i < count(); ++i)
    if (item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TextListBox::DeleteSelectedEntries() {
  // Going down keeps the indexes still to be visited valid after a removal.
  for (int i = count() - 1; i >= 0; --i)
    if (item(i)->isSelected()) removeLine(i);
}

void TextListBox::scrollToTop(int index) {
  if (QListWidgetItem* entry = item(index)) scrollToItem(entry, QAbstractItemView::PositionAtTop);
}

void TextListBox::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  layColumns();
}

void TextListBox::layColumns() {
  if (columns_ < 2) {
    // An empty size switches the grid layout off again.
    setGridSize(QSize());
    return;
  }
  int rowHeight = fontMetrics().height() + 2;
  setGridSize(QSize(viewport()->width() / columns_, rowHeight));
}

}  // namespace widgets
