/*
 * Shows a run's progress on a dialog's controls without painting at every step. The setters only
 * store the newest text and ask the pacer whether a paint is due; paint() then carries what has
 * gathered into the labels and grid cells and repaints just their areas. switchToRunning() and
 * switchToFinished() frame a run by swapping the start area for the animation and back to an
 * enabled close button.
 */
#include "arkivo/windows/runprogress.h"

#include <QLabel>
#include <QPushButton>
#include <QRegion>

#include "arkivo/windows/fileanimation.h"
#include "shared/widgets/qtext.h"
#include "shared/widgets/stringgrid.h"

using namespace widgets;

namespace windows {

namespace {

// Margins of the controls that follow the panels' right edges.
constexpr int kRightMargin = 16;
constexpr int kLabelMargin = 8;
constexpr int kLeftMargin = 16;

constexpr int kResultColumn = 2;

// The right edge stays 16 pixels inside the panel: with a panel 500 wide and a control 80 wide, x
// becomes 500 - 16 - 80 = 404.
void MoveToRight(QWidget* control, int parentWidth) {
  control->move(parentWidth - kRightMargin - control->width(), control->y());
}

}  // namespace

void RunProgress::clear() {
  controls_.count->clear();
  controls_.currentFile->clear();
  currentFileText_.clear();
  countText_.clear();
  changed_ = false;
}

void RunProgress::showStartArea() {
  controls_.startArea->setGeometry(controls_.lowerPanel->rect());
  controls_.startArea->show();
}

void RunProgress::placeAnchoredControls() {
  // The name and the file choice take the panel's width; a long choice wraps.
  for (QLabel* label : {controls_.nameLabel, controls_.choiceLabel})
    label->resize(controls_.topPanel->width() - label->x() - kLabelMargin, label->height());

  const int width = controls_.lowerPanel->width();
  controls_.startArea->setGeometry(controls_.lowerPanel->rect());
  MoveToRight(controls_.count, width);
  MoveToRight(controls_.close, width);
  MoveToRight(controls_.startClose, width);
  controls_.currentFile->resize(width - kLeftMargin - kRightMargin,
                                controls_.currentFile->height());
}

void RunProgress::setResultCell(int row, const std::string& text) {
  // Held by row, so a second text for a row before the next paint replaces the first.
  resultTexts_[row] = text;
  paintWhenDue();
}

void RunProgress::setCurrentFileText(const std::string& text) {
  currentFileText_ = ToQString(text);
  changed_ = true;
  paintWhenDue();
}

void RunProgress::setCountText(const std::string& text) {
  // QLabel breaks plain text at a line feed, so "a\rb" is shown as two lines.
  countText_ = ToQString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  changed_ = true;
  paintWhenDue();
}

void RunProgress::switchToRunning() {
  running_ = true;
  controls_.startArea->hide();
  controls_.animation->show();
  controls_.animation->play();
  controls_.close->setEnabled(false);
  controls_.cancel->setEnabled(true);
  controls_.currentFile->show();
  // repaint() draws at once, so the running state does not wait for the event loop.
  controls_.startArea->window()->repaint();
}

void RunProgress::switchToFinished() {
  // Texts the pacer has held back since the last paint go out here; no later setter call need come
  // to bring them onto the screen.
  paint();
  running_ = false;
  controls_.currentFile->hide();
  controls_.animation->stop();
  controls_.animation->hide();
  controls_.close->setEnabled(true);
  controls_.cancel->setEnabled(false);
  // Has to follow setEnabled(true), as a disabled button takes no focus.
  controls_.close->setFocus();
}

void RunProgress::paintWhenDue() {
  if (pacer_.paintDue()) paint();
}

// Only what changed is painted, in one pass.
void RunProgress::paint() {
  QWidget* window = controls_.grid->window();
  QRegion changed;
  if (changed_) {
    QLabel* label = controls_.currentFile;
    // The middle is cut out so that both ends of a long text stay readable; the tool tip holds it
    // whole.
    label->setText(
        label->fontMetrics().elidedText(currentFileText_, Qt::ElideMiddle, label->width()));
    label->setToolTip(currentFileText_);
    controls_.count->setText(countText_);
    changed += AreaIn(window, label);
    changed += AreaIn(window, controls_.count);
    changed_ = false;
  }
  StringGrid* grid = controls_.grid;
  for (const auto& [row, text] : resultTexts_) {
    grid->setCell(kResultColumn, row, text);
    changed += AreaIn(window, grid->viewport(), grid->cellRect(kResultColumn, row));
  }
  resultTexts_.clear();
  if (!changed.isEmpty()) window->repaint(changed);
  pacer_.painted();
}

}  // namespace windows
