// What a backup completion shows through its dialog. The completion dialog implements
// it; the completion calls it at the moments of its algorithm. Rows are addressed by
// their index from 0, in the order of the completion's Rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

struct CompletionRow;

class CompletionDisplay {
 public:
  virtual ~CompletionDisplay() = default;

  // The list: emptied, a row appended, a row removed; a row's tick and count text.
  virtual void clearRows() = 0;
  virtual void addRow(const CompletionRow& row) = 0;
  virtual void removeRow(size_t row) = 0;
  virtual void setRowTicked(size_t row, bool ticked) = 0;
  virtual void setRowCountText(size_t row, const std::string& text) = 0;
  // Scrolls the list so that the row is seen.
  virtual void keepRowInView(size_t row) = 0;

  // "Ausgewählte Dateien:" shows the figure; "Ergänzen" is enabled when a row is ticked.
  virtual void showSelection(int32_t figure, bool anyTicked) = 0;

  // "Ergänzen" disabled, "&Abbrechen" shown; drawn at once.
  virtual void switchToRunning() = 0;
  // "&Abbrechen" hidden.
  virtual void switchToFinished() = 0;

  // Lets pending window messages run; a click on "&Abbrechen" or a tick takes effect
  // here. Called before every directory entry: a display keeps it cheap (at most about
  // once a millisecond) and paints at most at the screen's frame rate.
  virtual void pump() = 0;
};

}  // namespace engine
