// What the backup run's and the synchronisation's run dialogs show alike: the lower
// panel with its start area, the animation, the current file, the count and the two
// buttons, and the grid's result cells. Texts are kept at every step and put on the
// screen at most at its frame rate, so painting does not slow the run.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <string>

#include "shared/widgets/progresspacer.h"

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace widgets {
class StringGrid;
}

namespace windows {

class FileAnimation;

// A dialog's controls made at once, so that the members after them can hold them.
template <typename Controls>
std::unique_ptr<Controls> MadeControls(QDialog* dialog) {
  auto controls = std::make_unique<Controls>();
  controls->setupUi(dialog);
  return controls;
}

class RunProgress {
 public:
  // The dialog's controls: its top panel and the name and choice labels in it, the
  // grid, the lower panel with the start area covering it, and in the lower panel the
  // animation, the current-file text, the count text, "Abbrechen" and the close button
  // of the running state, and the close button of the start area.
  struct Controls {
    QWidget* topPanel;
    QLabel* nameLabel;
    QLabel* choiceLabel;
    widgets::StringGrid* grid;
    QWidget* lowerPanel;
    QWidget* startArea;
    FileAnimation* animation;
    QLabel* currentFile;
    QLabel* count;
    QPushButton* cancel;
    QPushButton* close;
    QPushButton* startClose;
  };

  explicit RunProgress(const Controls& controls) : controls_(controls) {}

  bool running() const { return running_; }
  // Both texts empty, as before a run.
  void clear();
  // The start area shown, filling the lower panel.
  void showStartArea();
  // Labels and buttons that keep their distance to the panels' right edges.
  void placeAnchoredControls();

  void setResultCell(int row, const std::string& text);
  void setCurrentFileText(const std::string& text);
  // The count text's lines are joined by "\r".
  void setCountText(const std::string& text);
  void switchToRunning();
  void switchToFinished();
  void pump() { pacer_.pump(); }

 private:
  void paintWhenDue();
  void paint();

  Controls controls_;
  bool running_ = false;
  QString currentFileText_;
  QString countText_;
  bool changed_ = false;
  std::map<int, std::string> resultTexts_;  // not yet shown, by row
  widgets::ProgressPacer pacer_;
};

}  // namespace windows
