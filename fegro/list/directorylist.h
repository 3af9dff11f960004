// The cleaner's list of directories: the data rows of the window's grid, the list
// file fegro.dat in the current working directory, and emptying the listed
// directories.
#pragma once

#include <string>
#include <vector>

// Markers of a row.
inline constexpr const char* kMarkerMissing = "?";
inline constexpr const char* kMarkerCleaned = ">";

struct ListRow {
  std::string marker;     // "", " ", "?" (missing) or ">" (cleaned)
  std::string directory;  // as given, not trimmed; empty or blank in a free row
  std::string count;      // files below the directory as last counted; "" never counted
};

// What the list needs from the window that shows it.
class ListDisplay {
 public:
  virtual ~ListDisplay() = default;
  // The cells of a data row changed; the list may have grown to hold it.
  virtual void RowChanged(int row) = 0;
  // Shows the rows changed so far at once (progress of loading and cleaning).
  virtual void Repaint() = 0;
};

// Data rows are numbered from 1 (row 0 is the grid's title row). Invariant: the rows
// that hold a directory come first, without a free row between them.
class DirectoryList {
 public:
  static constexpr int kStartRows = 26;
  static constexpr const char* kFileName = "fegro.dat";
  static constexpr const char* kTitle = "Verzeichnisse";

  explicit DirectoryList(ListDisplay* display = nullptr);

  int RowCount() const { return static_cast<int>(rows_.size()); }
  const ListRow& Row(int row) const { return rows_.at(row - 1); }
  // True when the row's directory cell, trimmed, is empty.
  bool IsFree(int row) const;
  // Rows that hold a directory (they are rows 1 to FilledCount()).
  int FilledCount() const;

  // Adds fegro.dat's directories (line 1 and blank lines skipped); nothing when the
  // file does not exist.
  void LoadList();
  // Writes fegro.dat: the title and the directory cell of every row. Returns 0 or an
  // error code; a failure is also logged, the caller goes on in any case.
  int SaveList() const;

  // Puts the directory into the first free row (growing the list when there is
  // none) and counts its files, or marks it "?" when it is not a directory.
  void AddDirectory(const std::string& directory);
  // Exact, case-sensitive comparison of the trimmed texts.
  bool IsInList(const std::string& directory) const;
  // Rows below move up; the last row becomes free.
  void RemoveRow(int row);
  void RemoveAllRows();
  // Orders the filled rows by marker, directory and count as the user's locale
  // orders texts, without regard to case.
  void SortRows();
  // Recounts every listed directory that exists and marks the others "?".
  void RefreshCounts();
  // Empties every listed directory in list order: marker ">", delete, recount.
  void CleanAll();

 private:
  void SetRow(int row, ListRow cells);

  ListDisplay* display_;
  std::vector<ListRow> rows_;
};

// What the end of the countdown needs from the window.
class CountdownWindow {
 public:
  virtual ~CountdownWindow() = default;
  virtual void StopCountdown() = 0;
  virtual void CloseWindow() = 0;
};

// The end of the countdown, in this order: stop the countdown, empty all listed
// directories, save the list, close the window (which ends the program).
void EndOfCountdown(DirectoryList& list, CountdownWindow& window);
