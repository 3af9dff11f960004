// What the completion dialog and the restore dialog share: the list LV1 of directories
// that a completion fills and works through (CompletionDisplay), with its ticks and its
// count texts, which are put on the screen at most ten times a second; the status bar's
// path; and "S&chließen" at the bottom panel's right edge, which during a run closes the
// dialog when the run has ended.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "arkivo/engine/completiondisplay.h"
#include "shared/widgets/progresspacer.h"

class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace engine {
class BackupCompletion;
}

namespace windows {

// A path's bytes as the file system holds them, for a widget.
QString PathText(const std::string& path);

// The glyph of a dialog's button that starts the copies: a white sheet at sheetLeft
// with a green mark drawn over it (the painter's brush is green, without a pen); Qt
// derives the disabled image.
QIcon SheetGlyph(double sheetLeft, const std::function<void(QPainter&)>& mark);

class CompletionListDialog : public QDialog, public engine::CompletionDisplay {
  Q_OBJECT

 public:
  // The list's columns: the tick, the count, then these.
  enum Column { kTick, kCount, kSource, kRelative, kTarget };

  // Handlers of the list: a tick set or taken; a click on a column's header (the "X"
  // header ticks every row or none).
  void LV1Change(int row);
  void LV1ColumnClick(int column);
  // "S&chließen", Escape and the close box: the dialog closes, during a run when the run
  // has ended.
  void BitBtn1Click();
  void reject() override;

  // CompletionDisplay: the list.
  void clearRows() override;
  void addRow(const engine::CompletionRow& row) override;
  void removeRow(size_t row) override;
  void setRowTicked(size_t row, bool ticked) override;
  void setRowCountText(size_t row, const std::string& text) override;
  void keepRowInView(size_t row) override;
  void pump() override;

 protected:
  explicit CompletionListDialog(QWidget* parent);

  // The header and width of one of the columns kSource to kTarget.
  struct ColumnLook {
    QString header;
    int width;
  };
  // Once the widgets exist: the list shows the completion's rows under these columns;
  // close keeps its distance to bottomPanel's right edge.
  void SetUpList(engine::BackupCompletion& completion, QTableWidget* list,
                 const std::array<ColumnLook, 3>& columns, QStatusBar* status, QPushButton* close,
                 QWidget* bottomPanel);
  // The colours and fonts of the dialog's kind: the panels pale yellow, the head memo
  // bold on a stronger yellow, the figure large.
  void SetUpLook(std::initializer_list<QWidget*> panels, QPlainTextEdit* memo, QLabel* figure);
  // The status bar shows the path; one wider than the bar loses its middle, and the tip
  // shows it whole.
  void ShowStatusPath(const std::string& path);
  // Whether a run (or another long loop of the dialog) is under way.
  virtual bool Running() const;
  // The run, then a close asked for during it.
  template <typename Run>
  void RunThenHonourClose(Run run) {
    run();
    if (closeRequested_) done(QDialog::Rejected);
  }
  // Whether a close has been asked for during the run; cleared when the dialog is shown.
  bool closeRequested_ = false;

  // The pending count texts and the row to keep in view put on the screen now.
  void paintProgress();
  // The rows removed since the list last changed taken out of it, in one step.
  void TakeRemovedRows();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The bottom panel was resized: "S&chließen" keeps its distance to its right edge.
  virtual void PlaceAnchoredControls();

 private:
  void paintWhenDue();
  // The pending count texts set and the row brought into view; the cells that changed.
  QRegion ApplyCountTexts();

  engine::BackupCompletion* completion_ = nullptr;
  QTableWidget* list_ = nullptr;
  QStatusBar* status_ = nullptr;
  QPushButton* close_ = nullptr;
  QWidget* bottomPanel_ = nullptr;
  int closeMargin_ = 0;
  std::string statusPath_;
  bool fillingList_ = false;
  // The list changes once a directory: ten times a second is enough to follow it, and
  // painting a whole list costs more than a label.
  widgets::ProgressPacer pacer_{std::chrono::milliseconds(100)};
  std::map<size_t, QString> countTexts_;  // not yet shown, by row
  std::optional<size_t> rowInView_;
  // A run removes its finished rows one by one, the last first; neighbours leave the
  // list together, rows removedFirst_ to removedFirst_ + removedCount_ - 1 (in the
  // numbering before they go), before anything else addresses a row.
  int removedFirst_ = 0;
  int removedCount_ = 0;
};

}  // namespace windows
