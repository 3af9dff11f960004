// A list box of texts as the dialogs use it: optionally kept sorted without regard
// to case, one or two columns, a current entry, lookups without regard to case, and
// its entries as lines: each entry keeps the bytes it was added with and shows them
// as text (a name that is not valid UTF-8 shows replacement characters).
#pragma once

#include <QListWidget>
#include <string>
#include <vector>

namespace widgets {

class TextListBox : public QListWidget {
  Q_OBJECT
  Q_PROPERTY(bool sorted READ sorted WRITE setSorted)
  Q_PROPERTY(int columns READ columns WRITE setColumns)

 public:
  explicit TextListBox(QWidget* parent = nullptr);

  // A sorted list puts every new entry at its place in ascending order without
  // regard to case (after entries that equal it).
  bool sorted() const { return sorted_; }
  void setSorted(bool sorted);
  // 1: one column; 2: two columns of half the width, filled top to bottom.
  int columns() const { return columns_; }
  void setColumns(int columns);

  std::vector<std::string> lines() const;
  void setLines(const std::vector<std::string>& lines);
  // Adds the text at its place (sorted) or at the end; returns its index.
  int addLine(const std::string& text);
  std::string lineAt(int index) const;
  // Index of the first entry equal to the text without regard to case, or -1.
  int indexOfText(const std::string& text) const;
  bool holds(const std::string& text) const { return indexOfText(text) >= 0; }
  // The entry that has the focus, or -1.
  int currentIndex() const { return currentRow(); }
  void removeLine(int index) { delete takeItem(index); }
  // Removes every selected entry, from the last to the first.
  void DeleteSelectedEntries();
  // Scrolls so that the entry is the first visible one; the selection stays.
  void scrollToTop(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layColumns();

  bool sorted_ = false;
  int columns_ = 1;
};

}  // namespace widgets
