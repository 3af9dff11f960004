/*
 * Keeps the listed directories as rows, reads and writes them as the text file fegro.dat, and
 * empties them. A directory goes through OpenCleanableFolder before it is counted or emptied, and
 * what that look found decides the marker, count and error of its row. The cells of a row change
 * through SetRow, which also tells the display, so list and window stay in step. LoadList records
 * in listFile_ what it met; CountdownMayRun and SaveList decide from that, so LoadList has to run
 * before both.
 */
#include "fegro/list/directorylist.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

#include "fegro/list/folders.h"
#include "fegro/list/textorder.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"

namespace fegro {

using namespace platform;
using namespace shared;

namespace {

void LogFolderError(const std::string& directory, const char* what, int32_t code) {
  std::cerr << "fegro: " << directory << ": " << what << " (Fehlercode " << code << ")\n";
}

// The count cell from a count that may not have seen every file.
void SetCount(ListRow& row, const FileCount& count) {
  // A count that met an error is not shown as a number: 40 files seen before the error give "?",
  // not "40".
  row.error = count.error ? ErrorCodeFromErrno(count.error) : 0;
  row.count = count.error ? kCountUnknown : std::to_string(count.files);
  if (count.error)
    LogFolderError(row.directory, "nicht alle Dateien können gezählt werden", row.error);
}

// A row whose directory cannot be opened: nothing can be said of its files.
ListRow UnreadableRow(ListRow row, int err) {
  row.marker = kMarkerMissing;
  row.count = kCountUnknown;
  row.check = FolderCheck::kUnreadable;
  row.error = ErrorCodeFromErrno(err);
  LogFolderError(row.directory, "kann nicht geöffnet werden", row.error);
  return row;
}

// Marker and count of a directory as it is now; rows that may not be emptied are
// never counted.
ListRow LookedAt(const std::string& directory) {
  const CleanableFolder folder = OpenCleanableFolder(directory);
  // Starts as "?" with an empty count, which is what a missing or refused directory keeps; only a
  // cleanable one goes on to " " and a count.
  ListRow row{kMarkerMissing, directory, "", folder.check};
  if (folder.check == FolderCheck::kUnreadable) return UnreadableRow(std::move(row), folder.error);
  if (folder.check == FolderCheck::kCleanable) {
    row.marker = " ";
    SetCount(row, CountFolderFiles(folder));
  }
  return row;
}

}  // namespace

DirectoryList::DirectoryList(ListDisplay* display) : display_(display), rows_(kStartRows) {}

bool DirectoryList::IsFree(int row) const { return TrimText(Row(row).directory).empty(); }

// Stops at the first free row, which is enough because no free row stands between filled ones.
int DirectoryList::FilledCount() const {
  int filled = 0;
  while (filled < RowCount() && !IsFree(filled + 1)) ++filled;
  return filled;
}

// Rows count from 1 and the vector from 0, so row 1 is rows_[0]; at() throws for a row outside the
// list. The display is told after the change, so it can read the new cells through Row.
void DirectoryList::SetRow(int row, ListRow cells) {
  rows_.at(row - 1) = std::move(cells);
  if (display_) display_->RowChanged(row);
}

ListFile DirectoryList::LoadList() {
  std::vector<std::string> lines;
  FileOrigin origin;
  const int code = ReadTextFile(kFileName, lines, origin);
  if (code == kErrorFileNotFound) {
    listFile_ = ListFile::kMissing;
  } else if (code != 0) {
    listFile_ = ListFile::kUnreadable;
    listReadError_ = code;
  } else if (!origin.ownedByUser) {
    listFile_ = ListFile::kForeignOwner;
  } else if (origin.writableByOthers) {
    listFile_ = ListFile::kWritableByOthers;
  } else {
    listFile_ = ListFile::kTrusted;
  }
  // Index 0 is the title. SaveList also writes the cells of free rows, so blank lines are normal
  // here. A file with a foreign owner or open to other writers is listed all the same; it is
  // CountdownMayRun that holds the countdown back.
  for (size_t i = 1; i < lines.size(); ++i) {
    if (TrimText(lines[i]).empty()) continue;
    AddDirectory(lines[i]);
    if (display_) display_->Repaint();
  }
  return listFile_;
}

bool DirectoryList::CountdownMayRun() const {
  return listFile_ == ListFile::kMissing || listFile_ == ListFile::kTrusted;
}

int DirectoryList::SaveList() const {
  // Saving now would replace a file whose directories were never loaded.
  if (listFile_ == ListFile::kUnreadable) {
    std::cerr << "fegro: " << kFileName << " konnte nicht gelesen werden (Fehlercode "
              << listReadError_ << ") und wird nicht überschrieben\n";
    return listReadError_;
  }
  std::vector<std::string> lines{kTitle};
  for (const ListRow& row : rows_) lines.push_back(row.directory);
  int code = WriteTextFile(kFileName, lines);
  if (code != 0) {
    std::cerr << "fegro: " << kFileName << " konnte nicht geschrieben werden (Fehlercode " << code
              << ")\n";
  }
  return code;
}

bool DirectoryList::AddDirectory(const std::string& directory) {
  if (HoldsLineBreak(directory)) return false;
  // With all 26 starting rows filled, row becomes 27 and the list grows by that one row.
  const int row = FilledCount() + 1;
  if (row > RowCount()) rows_.resize(row);
  SetRow(row, LookedAt(directory));
  return true;
}

bool DirectoryList::IsInList(const std::string& directory) const {
  const std::string wanted = TrimText(directory);
  return std::any_of(rows_.begin(), rows_.end(),
                     [&](const ListRow& row) { return TrimText(row.directory) == wanted; });
}

DirectoryList::AddCounts DirectoryList::AddDirectories(
    const std::vector<std::string>& directories) {
  AddCounts counts;
  // Each directory is looked up after those before it were added, so "/a" given twice to an empty
  // list counts as one added and one present.
  for (const std::string& directory : directories) {
    if (IsInList(directory))
      ++counts.present;
    else if (AddDirectory(directory))
      ++counts.added;
    else
      ++counts.refused;
  }
  return counts;
}

void DirectoryList::RemoveRow(int row) {
  // rows_[i] is the row after row i: removing row 2 of 3 copies rows_[2], which is row 3, into row
  // 2, and then the last row is cleared.
  for (int i = row; i < RowCount(); ++i) SetRow(i, rows_[i]);
  SetRow(RowCount(), {});
}

void DirectoryList::RemoveAllRows() {
  for (int i = 1; i <= RowCount(); ++i) SetRow(i, {});
}

void DirectoryList::SortRows() {
  const TextOrder order;
  // Sorts a copy of the filled part, so the free rows stay at the end and the display hears of
  // each row once, at its final place.
  std::vector<ListRow> filled(rows_.begin(), rows_.begin() + FilledCount());
  std::stable_sort(filled.begin(), filled.end(), [&](const ListRow& a, const ListRow& b) {
    int result = order.Compare(a.marker, b.marker);
    // Markers that the locale does not tell apart still form groups.
    if (result == 0) result = a.marker.compare(b.marker);
    if (result == 0) result = order.Compare(a.directory, b.directory);
    // Counts are compared as texts, so "10" comes before "9".
    if (result == 0) result = order.Compare(a.count, b.count);
    return result < 0;
  });
  for (size_t i = 0; i < filled.size(); ++i) SetRow(static_cast<int>(i) + 1, filled[i]);
}

void DirectoryList::RefreshCounts() {
  const int filled = FilledCount();
  for (int i = 1; i <= filled; ++i) {
    ListRow cells = Row(i);
    const ListRow now = LookedAt(cells.directory);
    cells.check = now.check;
    cells.error = now.error;
    // For a missing or refused directory the new count is empty, so the row keeps the last one it
    // had.
    if (now.check == FolderCheck::kCleanable || now.check == FolderCheck::kUnreadable)
      cells.count = now.count;
    if (now.check != FolderCheck::kCleanable) cells.marker = kMarkerMissing;
    SetRow(i, std::move(cells));
  }
}

void DirectoryList::CleanAll() {
  const int filled = FilledCount();
  for (int i = 1; i <= filled; ++i) {
    ListRow cells = Row(i);
    const CleanableFolder folder = OpenCleanableFolder(cells.directory);
    cells.check = folder.check;
    cells.error = 0;
    if (folder.check != FolderCheck::kCleanable && folder.check != FolderCheck::kMissing) {
      // A refused row keeps its earlier count; for an unreadable one UnreadableRow puts "?" there.
      cells.marker = kMarkerMissing;
      if (folder.check == FolderCheck::kUnreadable)
        cells = UnreadableRow(std::move(cells), folder.error);
      SetRow(i, std::move(cells));
      if (display_) display_->Repaint();
      continue;
    }
    // The marker is shown before the deletion starts, so the window tells which directory is being
    // emptied while the work runs.
    cells.marker = kMarkerCleaned;
    SetRow(i, cells);
    if (display_) display_->Repaint();
    const Deletion deletion = DeleteFolderContents(folder);
    if (deletion.error)
      LogFolderError(cells.directory, "nicht alles kann zum Löschen gelesen werden",
                     ErrorCodeFromErrno(deletion.error));
    // Counts through the folder opened above, without opening the path again; files that could not
    // be deleted are still in the number.
    SetCount(cells, CountFolderFiles(folder));
    SetRow(i, std::move(cells));
    if (display_) display_->Repaint();
  }
}

void EndOfCountdown(DirectoryList& list, CountdownWindow& window) {
  window.StopCountdown();
  list.CleanAll();
  // The result is not looked at: the window closes even when the list could not be written.
  list.SaveList();
  window.CloseWindow();
}

}  // namespace fegro
