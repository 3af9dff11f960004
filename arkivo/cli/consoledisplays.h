// The displays of a command: what the run, the check and the completion show goes to
// the output stream as lines (one per source directory, one per completed directory)
// and, on a terminal, to the progress line; nothing is asked, every option of the
// dialogs is off. A stop signal (platform::StopRequested) acts as "Abbrechen".
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "arkivo/cli/console.h"
#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/backupcompletion.h"
#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/checkdisplay.h"
#include "arkivo/engine/completiondisplay.h"
#include "arkivo/engine/restoration.h"
#include "arkivo/engine/rundisplay.h"

namespace cli {

// One source directory and the directory that holds its copy.
struct DirectoryRow {
  std::string source;
  std::string target;
};

// Rows given as the grid's texts ("source\rtarget", further cells ignored).
std::vector<DirectoryRow> DirectoryRows(const std::vector<std::string>& rowTexts);

class ConsoleRunDisplay : public engine::RunDisplay {
 public:
  ConsoleRunDisplay(std::string name, std::vector<DirectoryRow> rows, ProgressLine& progress,
                    std::ostream& out, std::ostream& errors);
  // The run it shows: its errors are written when it finishes, and a stop cancels it.
  void watch(engine::BackupRun& run) { run_ = &run; }
  // Whether the run began copying (a "Nein" to the target question stops it before).
  bool started() const { return started_; }

  int rowCount() const override;
  std::string sourceDirectory(int row) const override;
  std::string targetDirectory(int row) const override;
  // A row's line is written when the run leaves the row, with its last result: "??"
  // and its count for a row with an error line, one passed over after a stop, and the
  // row a cancel left.
  void setResultCell(int row, const std::string& text) override;
  void setCurrentFileText(const std::string& text) override;
  void setCountText(const std::string& text) override;
  void switchToRunning() override;
  // Writes the line of the row the run was in and the run's error lines.
  void switchToFinished() override;
  void pump() override;
  bool checkDirDate() const override { return false; }
  bool quitOptionOn() const override { return false; }
  void switchOffQuitOption() override {}
  void closeSoThatProgramEnds() override {}
  std::string definitionName() const override { return name_; }

 private:
  void writeRowLine();

  std::string name_;
  std::vector<DirectoryRow> rows_;
  ProgressLine& progress_;
  std::ostream& out_;
  std::ostream& errors_;
  engine::BackupRun* run_ = nullptr;
  bool started_ = false;
  int shownRow_ = 0;  // the row whose result the run writes; 0 before the first
  std::string rowResult_;
  size_t rowMessages_ = 0;  // the run's error lines when the shown row began
  std::string countText_;
};

class ConsoleCheckDisplay : public engine::CheckDisplay {
 public:
  ConsoleCheckDisplay(std::string name, std::vector<DirectoryRow> rows, ProgressLine& progress,
                      std::ostream& out);
  void watch(engine::BackupCheck& check) { check_ = &check; }
  // True when every row was compared and lacks nothing: no row missing a file, with a
  // directory that could not be read, or with a source that was not found.
  bool complete() const;
  // True when the check found nothing it could not look at (files may be missing).
  bool readable() const;

  int rowCount() const override;
  std::string sourceDirectory(int row) const override;
  std::string targetDirectory(int row) const override;
  void setRowResult(int row, const std::string& text) override;
  std::string definitionName() const override { return name_; }
  void setDirectoryText(const std::string& text) override;
  void setSourceTotal(int32_t total) override { sourceTotal_ = total; }
  void setCopyTotals(int32_t toCopy, int32_t found) override;
  void setMissingFigure(int32_t missing, bool) override { missing_ = missing; }
  void switchToRunning() override {}
  // Writes one line per source directory with its result, then the totals.
  void switchToFinished() override;
  void pump() override;

 private:
  std::string name_;
  std::vector<DirectoryRow> rows_;
  std::vector<std::string> results_;
  ProgressLine& progress_;
  std::ostream& out_;
  engine::BackupCheck* check_ = nullptr;
  int32_t sourceTotal_ = 0;
  int32_t toCopy_ = 0;
  int32_t found_ = 0;
  int32_t missing_ = 0;
};

// The search of a restore: its progress as a check's, its rows' results kept and not
// written (the command writes what it found); a stop ends the search or the copies.
class ConsoleRestoreDisplay : public ConsoleCheckDisplay {
 public:
  using ConsoleCheckDisplay::ConsoleCheckDisplay;
  void watch(engine::Restoration& restoration) { restoration_ = &restoration; }

  void switchToFinished() override {}
  void pump() override;

 private:
  engine::Restoration* restoration_ = nullptr;
};

class ConsoleCompletionDisplay : public engine::CompletionDisplay {
 public:
  ConsoleCompletionDisplay(ProgressLine& progress, std::ostream& out);
  void watch(engine::BackupCompletion& completion) { completion_ = &completion; }

  void clearRows() override;
  void addRow(const engine::CompletionRow& row) override;
  void removeRow(size_t row) override;
  void setRowTicked(size_t, bool) override {}
  // The first count text of a row marks its start, the second its end: its line.
  void setRowCountText(size_t row, const std::string& text) override;
  void keepRowInView(size_t) override {}
  void showSelection(int32_t, bool) override {}
  void switchToRunning() override {}
  void switchToFinished() override { progress_.clear(); }
  void pump() override;

 private:
  ProgressLine& progress_;
  std::ostream& out_;
  engine::BackupCompletion* completion_ = nullptr;
  // The directories of the list, as the completion's rows stand.
  std::vector<DirectoryRow> rows_;
  // The row being copied, or none.
  size_t copying_ = SIZE_MAX;
};

}  // namespace cli
