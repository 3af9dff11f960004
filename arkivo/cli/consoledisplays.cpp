#include "arkivo/cli/consoledisplays.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "shared/platform/console.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"

namespace cli {

using namespace engine;
using namespace platform;

namespace {

// What the check dialog's grid shows in "Fehlende" before a row is compared.
constexpr char kNotCompared[] = "?";

// The marks the run writes in a row's result cell.
constexpr char kRunningMark[] = "<<<";
constexpr char kDoneMark[] = "OK ";
constexpr char kFailedMark[] = "?? ";

// A row result that is a plain count: the row was compared whole.
bool IsCount(const std::string& result) {
  return !result.empty() &&
         std::all_of(result.begin(), result.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<DirectoryRow> DirectoryRows(const std::vector<std::string>& rowTexts) {
  std::vector<DirectoryRow> rows;
  for (const std::string& text : rowTexts) {
    std::vector<std::string> cells = Cells(text);
    cells.resize(std::max<size_t>(cells.size(), 2));
    rows.push_back({cells[0], cells[1]});
  }
  return rows;
}

// ------------------------------------------------------------------ run

ConsoleRunDisplay::ConsoleRunDisplay(std::string name, std::vector<DirectoryRow> rows,
                                     ProgressLine& progress, std::ostream& out,
                                     std::ostream& errors)
    : name_(std::move(name)),
      rows_(std::move(rows)),
      progress_(progress),
      out_(out),
      errors_(errors) {}

int ConsoleRunDisplay::rowCount() const { return static_cast<int>(rows_.size()); }

std::string ConsoleRunDisplay::sourceDirectory(int row) const { return rows_.at(row - 1).source; }

std::string ConsoleRunDisplay::targetDirectory(int row) const { return rows_.at(row - 1).target; }

void ConsoleRunDisplay::setResultCell(int row, const std::string& text) {
  if (row != shownRow_) {
    writeRowLine();
    rowMessages_ = run_ ? run_->RunMessages.size() : 0;
  }
  shownRow_ = row;
  rowResult_ = text;
}

void ConsoleRunDisplay::writeRowLine() {
  if (shownRow_ == 0) return;
  std::string result = rowResult_;
  if (run_) {
    // A row the run left while in it (a cancel) shows its running mark and a count
    // that may lag: it reads as failed, with its exact count.
    if (result.starts_with(kRunningMark)) {
      result = kFailedMark + IntText(run_->RowCopied);
    } else if (result.starts_with(kDoneMark) &&
               (run_->RunMessages.size() > rowMessages_ || IsStopCode(run_->RunStatus))) {
      // A row with an error line (its source directory missing) or one the run passed
      // over after a stop (a full disk) is not done.
      result.replace(0, std::string_view(kDoneMark).size(), kFailedMark);
    }
  }
  const DirectoryRow& row = rows_.at(shownRow_ - 1);
  WriteLine(progress_, out_, row.source + " -> " + row.target + ": " + result);
  shownRow_ = 0;
}

void ConsoleRunDisplay::setCurrentFileText(const std::string& text) {
  if (progress_.due()) progress_.paint(countText_.empty() ? text : countText_ + " " + text);
}

void ConsoleRunDisplay::setCountText(const std::string& text) { countText_ = OneLine(text); }

void ConsoleRunDisplay::switchToRunning() { started_ = true; }

void ConsoleRunDisplay::switchToFinished() {
  writeRowLine();
  progress_.clear();
  if (!run_) return;
  for (const std::string& message : run_->RunMessages)
    if (!message.empty()) WriteLine(progress_, errors_, LineBreaksAsBlanks(message));
}

void ConsoleRunDisplay::pump() {
  if (run_ && StopRequested()) run_->Cancel();
}

// ------------------------------------------------------------------ check

ConsoleCheckDisplay::ConsoleCheckDisplay(std::string name, std::vector<DirectoryRow> rows,
                                         ProgressLine& progress, std::ostream& out)
    : name_(std::move(name)),
      rows_(std::move(rows)),
      results_(rows_.size(), kNotCompared),
      progress_(progress),
      out_(out) {}

bool ConsoleCheckDisplay::readable() const {
  return std::all_of(results_.begin(), results_.end(), IsCount);
}

bool ConsoleCheckDisplay::complete() const {
  return std::all_of(results_.begin(), results_.end(),
                     [](const std::string& result) { return result == "0"; });
}

int ConsoleCheckDisplay::rowCount() const { return static_cast<int>(rows_.size()); }

std::string ConsoleCheckDisplay::sourceDirectory(int row) const { return rows_.at(row - 1).source; }

std::string ConsoleCheckDisplay::targetDirectory(int row) const { return rows_.at(row - 1).target; }

void ConsoleCheckDisplay::setRowResult(int row, const std::string& text) {
  results_.at(row - 1) = text;
}

void ConsoleCheckDisplay::setDirectoryText(const std::string& text) {
  if (progress_.due()) progress_.paint("Verzeichnis: " + text);
}

void ConsoleCheckDisplay::setCopyTotals(int32_t toCopy, int32_t found) {
  toCopy_ = toCopy;
  found_ = found;
}

void ConsoleCheckDisplay::switchToFinished() {
  WriteLine(progress_, out_, "Fehlende Dateien je Quellverzeichnis:");
  for (size_t i = 0; i < rows_.size(); ++i)
    WriteLine(progress_, out_, "  " + rows_[i].source + ": " + results_[i]);
  WriteLine(progress_, out_,
            "Anzahl Dateien: " + IntText(sourceTotal_) + ", zu kopieren: " + IntText(toCopy_) +
                ", Zieldateien: " + IntText(found_) + ", fehlende Dateien: " + IntText(missing_));
}

void ConsoleCheckDisplay::pump() {
  if (check_ && StopRequested()) check_->Cancel();
}

void ConsoleRestoreDisplay::pump() {
  if (restoration_ && StopRequested()) restoration_->Cancel();
}

// ------------------------------------------------------------------ completion

ConsoleCompletionDisplay::ConsoleCompletionDisplay(ProgressLine& progress, std::ostream& out)
    : progress_(progress), out_(out) {}

void ConsoleCompletionDisplay::clearRows() { rows_.clear(); }

void ConsoleCompletionDisplay::addRow(const engine::CompletionRow& row) {
  rows_.push_back({row.source + row.relative, row.target + row.relative});
}

void ConsoleCompletionDisplay::removeRow(size_t row) {
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
}

void ConsoleCompletionDisplay::setRowCountText(size_t row, const std::string& text) {
  const DirectoryRow& directory = rows_.at(row);
  if (copying_ != row) {
    copying_ = row;
    if (progress_.due()) progress_.paint("Ergänze " + directory.source);
    return;
  }
  copying_ = SIZE_MAX;
  WriteLine(progress_, out_, directory.source + " -> " + directory.target + ": " + text);
}

void ConsoleCompletionDisplay::pump() {
  if (completion_ && StopRequested()) completion_->Stop();
}

}  // namespace cli
