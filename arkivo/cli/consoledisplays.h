// The displays of a command: what the run, the check, the completion and the
// synchronisation show goes to the output stream as lines (one per source directory,
// one per completed directory, one per pair) and, on a terminal, to the progress line;
// nothing is asked, every option of the dialogs is off. A stop signal
// (platform::StopRequested) acts as "Abbrechen".
#pragma once

#include <cstdint>
#include <functional>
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
#include "arkivo/engine/syncdisplay.h"
#include "arkivo/engine/syncrun.h"

namespace cli {

// One source directory and the directory that holds its copy.
struct DirectoryRow {
  std::string source;
  std::string target;
};

// Rows given as the grid's texts ("source\rtarget", further cells ignored).
std::vector<DirectoryRow> DirectoryRows(const std::vector<std::string>& rowTexts);

// What a run and a synchronisation show alike: a row's line ("<source><between><target>:
// <result>") when the run leaves the row, and on a terminal the count and the current
// file in the progress line.
class RowProgress {
 public:
  RowProgress(std::vector<DirectoryRow> rows, std::string between, ProgressLine& progress,
              std::ostream& out);
  const DirectoryRow& row(int row) const { return rows_.at(row - 1); }
  int count() const { return static_cast<int>(rows_.size()); }
  int shownRow() const { return shownRow_; }
  void setResult(int row, const std::string& text);
  void setCurrentFileText(const std::string& text);
  void setCountText(const std::string& text);
  // Writes the line of the row the run is in, and clears the progress line.
  void finish();
  // Gives a row's last result its final form when its line is written; none: as it is.
  std::function<std::string(const std::string&)> finalResult;

 private:
  void writeRowLine();

  std::vector<DirectoryRow> rows_;
  std::string between_;
  ProgressLine& progress_;
  std::ostream& out_;
  int shownRow_ = 0;  // the row whose result the run writes; 0 before the first
  std::string rowResult_;
  std::string countText_;
};

class ConsoleRunDisplay : public engine::RunDisplay {
 public:
  ConsoleRunDisplay(std::string name, std::vector<DirectoryRow> rows, ProgressLine& progress,
                    std::ostream& out, std::ostream& errors);
  ConsoleRunDisplay(const ConsoleRunDisplay&) = delete;  // its rows call back into it
  ConsoleRunDisplay& operator=(const ConsoleRunDisplay&) = delete;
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
  std::string FinalRowResult(const std::string& last) const;

  std::string name_;
  RowProgress rows_;
  ProgressLine& progress_;
  std::ostream& errors_;
  engine::BackupRun* run_ = nullptr;
  bool started_ = false;
  size_t rowMessages_ = 0;  // the run's error lines when the shown row began
};

// The synchronisation's display: a line per pair ("<first> <-> <second>: OK 3") and,
// when it ends, the run's errors on the error stream and its conflicts on the output.
class ConsoleSyncDisplay : public engine::SyncDisplay {
 public:
  ConsoleSyncDisplay(std::vector<DirectoryRow> pairs, ProgressLine& progress, std::ostream& out,
                     std::ostream& errors);
  void watch(engine::SyncRun& run) { run_ = &run; }
  // Whether the run began (pairs whose directory is missing are left out before).
  bool started() const { return started_; }

  void setResultCell(int row, const std::string& text) override { rows_.setResult(row, text); }
  void setCurrentFileText(const std::string& text) override { rows_.setCurrentFileText(text); }
  void setCountText(const std::string& text) override { rows_.setCountText(text); }
  void switchToRunning() override { started_ = true; }
  void switchToFinished() override;
  void pump() override;

 private:
  RowProgress rows_;
  ProgressLine& progress_;
  std::ostream& out_;
  std::ostream& errors_;
  engine::SyncRun* run_ = nullptr;
  bool started_ = false;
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
