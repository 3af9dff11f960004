/*
 * Turns the callbacks of a run, a synchronisation, a check and a completion into output lines and
 * repaints of a ProgressLine that the caller owns. The caller attaches the working object with
 * watch; until then pump ignores a stop signal and a run's or synchronisation's messages are not
 * written. Run and synchronisation share RowProgress, which holds back a row's result until the
 * next row begins or finish is called, because only the last text of a row counts. Rows are
 * numbered from 1 there and in the check, but from 0 in the completion.
 */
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
    // Pads a text without a separator, so that cells[1] exists: "/a" gives the source "/a" and an
    // empty target.
    cells.resize(std::max<size_t>(cells.size(), 2));
    rows.push_back({cells[0], cells[1]});
  }
  return rows;
}

// ------------------------------------------------------------------ rows

namespace {

void WriteMessages(ProgressLine& progress, std::ostream& stream,
                   const std::vector<std::string>& messages) {
  for (const std::string& message : messages)
    if (!message.empty()) WriteLine(progress, stream, LineBreaksAsBlanks(message));
}

}  // namespace

RowProgress::RowProgress(std::vector<DirectoryRow> rows, std::string between,
                         ProgressLine& progress, std::ostream& out)
    : rows_(std::move(rows)), between_(std::move(between)), progress_(progress), out_(out) {}

void RowProgress::setResult(int row, const std::string& text) {
  // The old row's line must go out before shownRow_ and rowResult_ are overwritten. Further texts
  // for the same row only replace the result, so a row that reports "<<<" and then "OK 3" gives
  // one line.
  if (row != shownRow_) writeRowLine();
  shownRow_ = row;
  rowResult_ = text;
}

void RowProgress::writeRowLine() {
  // Row numbers start at 1, so 0 means that no line is pending. It is set again below after
  // writing, which makes a second finish write nothing; row(0) would throw.
  if (shownRow_ == 0) return;
  const DirectoryRow& shown = row(shownRow_);
  const std::string result = finalResult ? finalResult(rowResult_) : rowResult_;
  WriteLine(progress_, out_, shown.source + between_ + shown.target + ": " + result);
  shownRow_ = 0;
}

void RowProgress::setCurrentFileText(const std::string& text) {
  // Only this call paints. A new count text is merely stored and appears with the next file text
  // that is due.
  if (progress_.due()) progress_.paint(countText_.empty() ? text : countText_ + " " + text);
}

void RowProgress::setCountText(const std::string& text) { countText_ = OneLine(text); }

void RowProgress::finish() {
  writeRowLine();
  progress_.clear();
}

// ------------------------------------------------------------------ run

ConsoleRunDisplay::ConsoleRunDisplay(std::string name, std::vector<DirectoryRow> rows,
                                     ProgressLine& progress, std::ostream& out,
                                     std::ostream& errors)
    : name_(std::move(name)),
      rows_(std::move(rows), " -> ", progress, out),
      progress_(progress),
      errors_(errors) {
  rows_.finalResult = [this](const std::string& result) { return FinalRowResult(result); };
}

std::string ConsoleRunDisplay::FinalRowResult(const std::string& last) const {
  if (!run_) return last;
  // A row the run left while in it (a cancel) shows its running mark and a count that
  // may lag: it reads as failed, with its exact count.
  if (last.starts_with(kRunningMark)) return kFailedMark + IntText(run_->RowCopied);
  // A row with an error line (its source directory missing) or one the run passed over
  // after a stop (a full disk) is not done.
  if (last.starts_with(kDoneMark) &&
      (run_->RunMessages.size() > rowMessages_ || IsStopCode(run_->RunStatus)))
    return kFailedMark + last.substr(std::string_view(kDoneMark).size());
  return last;
}

int ConsoleRunDisplay::rowCount() const { return rows_.count(); }

std::string ConsoleRunDisplay::sourceDirectory(int row) const { return rows_.row(row).source; }

std::string ConsoleRunDisplay::targetDirectory(int row) const { return rows_.row(row).target; }

void ConsoleRunDisplay::setResultCell(int row, const std::string& text) {
  // Taken before setResult, which makes the new row the shown one.
  const bool leaves = row != rows_.shownRow();
  rows_.setResult(row, text);
  // Moved on only after setResult has written the previous row's line, since FinalRowResult
  // compares with that row's starting number. Updating it earlier would hide the previous row's
  // errors and leave its "OK" standing.
  if (leaves) rowMessages_ = run_ ? run_->RunMessages.size() : 0;
}

void ConsoleRunDisplay::setCurrentFileText(const std::string& text) {
  rows_.setCurrentFileText(text);
}

void ConsoleRunDisplay::setCountText(const std::string& text) { rows_.setCountText(text); }

void ConsoleRunDisplay::switchToRunning() { started_ = true; }

void ConsoleRunDisplay::switchToFinished() {
  // The last row has no successor that would push its line out, so it is written here, ahead of
  // the messages.
  rows_.finish();
  if (run_) WriteMessages(progress_, errors_, run_->RunMessages);
}

void ConsoleRunDisplay::pump() {
  // The signal is only polled, so a stop takes effect at the next pump, and Cancel may be called
  // repeatedly while the run winds down.
  if (run_ && StopRequested()) run_->Cancel();
}

// ------------------------------------------------------------------ synchronisation

ConsoleSyncDisplay::ConsoleSyncDisplay(std::vector<DirectoryRow> pairs, ProgressLine& progress,
                                       std::ostream& out, std::ostream& errors)
    : rows_(std::move(pairs), " <-> ", progress, out),
      progress_(progress),
      out_(out),
      errors_(errors) {}

void ConsoleSyncDisplay::switchToFinished() {
  // No finalResult is set for pairs, so the last text of a pair is written unchanged.
  rows_.finish();
  if (!run_) return;
  WriteMessages(progress_, errors_, run_->RunMessages);
  WriteMessages(progress_, out_, run_->Conflicts);
}

void ConsoleSyncDisplay::pump() {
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
  // The results start as "?", so a row that was never reached also makes this false. Without rows
  // both this and complete are true.
  return std::all_of(results_.begin(), results_.end(), IsCount);
}

bool ConsoleCheckDisplay::complete() const {
  // Compares with the exact text "0": a count such as "3" is readable but not complete.
  return std::all_of(results_.begin(), results_.end(),
                     [](const std::string& result) { return result == "0"; });
}

int ConsoleCheckDisplay::rowCount() const { return static_cast<int>(rows_.size()); }

std::string ConsoleCheckDisplay::sourceDirectory(int row) const { return rows_.at(row - 1).source; }

std::string ConsoleCheckDisplay::targetDirectory(int row) const { return rows_.at(row - 1).target; }

void ConsoleCheckDisplay::setRowResult(int row, const std::string& text) {
  // Each text replaces the previous one; the lines are written together in switchToFinished.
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

// The base class's pump looks at check_, which this class's watch does not set, so a stop has to
// be passed to the restoration here.
void ConsoleRestoreDisplay::pump() {
  if (restoration_ && StopRequested()) restoration_->Cancel();
}

// ------------------------------------------------------------------ completion

ConsoleCompletionDisplay::ConsoleCompletionDisplay(ProgressLine& progress, std::ostream& out)
    : progress_(progress), out_(out) {}

void ConsoleCompletionDisplay::clearRows() { rows_.clear(); }

void ConsoleCompletionDisplay::addRow(const engine::CompletionRow& row) {
  // The two parts are joined without a separator, so any slash between them must already be in the
  // row's texts.
  rows_.push_back({row.source + row.relative, row.target + row.relative});
}

void ConsoleCompletionDisplay::removeRow(size_t row) {
  // Later rows move up by one, as the indices passed to setRowCountText must then do too.
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
}

void ConsoleCompletionDisplay::setRowCountText(size_t row, const std::string& text) {
  const DirectoryRow& directory = rows_.at(row);
  // A text for a row other than the one being copied counts as a start, and the text itself is
  // dropped; the progress line names the directory instead.
  if (copying_ != row) {
    copying_ = row;
    if (progress_.due()) progress_.paint("Ergänze " + directory.source);
    return;
  }
  // Forgets the row, so that the next text for the same index, perhaps another directory after
  // removeRow, counts as a start again.
  copying_ = SIZE_MAX;
  WriteLine(progress_, out_, directory.source + " -> " + directory.target + ": " + text);
}

void ConsoleCompletionDisplay::pump() {
  if (completion_ && StopRequested()) completion_->Stop();
}

}  // namespace cli
