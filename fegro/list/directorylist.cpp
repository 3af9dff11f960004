#include "fegro/list/directorylist.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

#include "fegro/list/folders.h"
#include "fegro/list/textorder.h"
#include "shared/grundprc.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"

namespace {

std::string CountText(const std::string& directory) {
  int32_t count = 0;
  CountFiles(directory, "*.*", count);
  return std::to_string(count);
}

// The row as one text: marker, directory and count on separate lines.
std::string RowText(const ListRow& row) {
  return row.marker + "\r\n" + row.directory + "\r\n" + row.count;
}

}  // namespace

DirectoryList::DirectoryList(ListDisplay* display) : display_(display), rows_(kStartRows) {}

bool DirectoryList::IsFree(int row) const { return TrimText(Row(row).directory).empty(); }

int DirectoryList::FilledCount() const {
  int filled = 0;
  while (filled < RowCount() && !IsFree(filled + 1)) ++filled;
  return filled;
}

void DirectoryList::SetRow(int row, ListRow cells) {
  rows_.at(row - 1) = std::move(cells);
  if (display_) display_->RowChanged(row);
}

void DirectoryList::LoadList() {
  std::vector<std::string> lines;
  if (!ReadTextFile(kFileName, lines)) return;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (TrimText(lines[i]).empty()) continue;
    AddDirectory(lines[i]);
    if (display_) display_->Repaint();
  }
}

int DirectoryList::SaveList() const {
  std::vector<std::string> lines{kTitle};
  for (const ListRow& row : rows_) lines.push_back(row.directory);
  int code = WriteTextFile(kFileName, lines);
  if (code != 0) {
    std::cerr << "fegro: " << kFileName << " konnte nicht geschrieben werden (Fehlercode " << code
              << ")\n";
  }
  return code;
}

void DirectoryList::AddDirectory(const std::string& directory) {
  const int row = FilledCount() + 1;
  if (row > RowCount()) rows_.resize(row);
  if (DirectoryExists(directory)) {
    SetRow(row, {" ", directory, CountText(directory)});
  } else {
    SetRow(row, {kMarkerMissing, directory, ""});
  }
}

bool DirectoryList::IsInList(const std::string& directory) const {
  const std::string wanted = TrimText(directory);
  return std::any_of(rows_.begin(), rows_.end(),
                     [&](const ListRow& row) { return TrimText(row.directory) == wanted; });
}

void DirectoryList::RemoveRow(int row) {
  for (int i = row; i < RowCount(); ++i) SetRow(i, rows_[i]);
  SetRow(RowCount(), {});
}

void DirectoryList::RemoveAllRows() {
  for (int i = 1; i <= RowCount(); ++i) SetRow(i, {});
}

void DirectoryList::SortRows() {
  std::vector<ListRow> filled(rows_.begin(), rows_.begin() + FilledCount());
  std::stable_sort(filled.begin(), filled.end(), [](const ListRow& a, const ListRow& b) {
    return CompareTextByLocale(RowText(a), RowText(b)) < 0;
  });
  for (size_t i = 0; i < filled.size(); ++i) SetRow(static_cast<int>(i) + 1, filled[i]);
}

void DirectoryList::RefreshCounts() {
  const int filled = FilledCount();
  for (int i = 1; i <= filled; ++i) {
    ListRow cells = Row(i);
    if (DirectoryExists(cells.directory)) {
      cells.count = CountText(cells.directory);
    } else {
      cells.marker = kMarkerMissing;
    }
    SetRow(i, std::move(cells));
  }
}

void DirectoryList::CleanAll() {
  const int filled = FilledCount();
  for (int i = 1; i <= filled; ++i) {
    ListRow cells = Row(i);
    cells.marker = kMarkerCleaned;
    SetRow(i, cells);
    if (display_) display_->Repaint();
    DeleteDirectoryContents(cells.directory);
    cells.count = CountText(cells.directory);
    SetRow(i, std::move(cells));
    if (display_) display_->Repaint();
  }
}

void EndOfCountdown(DirectoryList& list, CountdownWindow& window) {
  window.StopCountdown();
  list.CleanAll();
  list.SaveList();
  window.CloseWindow();
}
