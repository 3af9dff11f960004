// What a synchronisation run shows through its dialog. The synchronisation's run dialog
// implements it; the run calls it at the moments the backup run calls its display.
#pragma once

#include <string>

namespace engine {

class SyncDisplay {
 public:
  virtual ~SyncDisplay() = default;

  // The grid shows pair r of the synchronisation in row r (from 1); column 2 is the
  // pair's result cell.
  virtual void setResultCell(int row, const std::string& text) = 0;
  // The current-file text and the count text (three lines joined by "\r"), drawn at
  // once; a display paints at most at the screen's frame rate.
  virtual void setCurrentFileText(const std::string& text) = 0;
  virtual void setCountText(const std::string& text) = 0;
  // Start controls hidden, animation playing, close button disabled, "&Abbrechen"
  // enabled, current-file text shown; drawn at once.
  virtual void switchToRunning() = 0;
  // Current-file text and animation hidden, close button enabled, "&Abbrechen" disabled.
  virtual void switchToFinished() = 0;
  // Lets pending window messages run; "&Abbrechen" takes effect here. Called before
  // every directory entry, so a display keeps it cheap.
  virtual void pump() = 0;
};

}  // namespace engine
