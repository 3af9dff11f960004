// The cleaner's list of directories: the data rows of the window's grid, the list
// file fegro.dat in the current working directory, and emptying the listed
// directories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/platform/cleanablefolder.h"

namespace fegro {

// Markers of a row.
inline constexpr const char* kMarkerMissing = "?";
inline constexpr const char* kMarkerCleaned = ">";
// The count cell of a directory whose files could not all be seen: a number would be
// too low.
inline constexpr const char* kCountUnknown = "?";

struct ListRow {
  std::string marker;     // "", " ", "?" (missing or refused) or ">" (cleaned)
  std::string directory;  // as given (bytes, not trimmed); empty or blank in a free row
  std::string count;      // files below the directory as last counted; "" never counted,
                          // "?" could not be counted
  // What the last look at the directory found; any check but kCleanable and
  // kMissing keeps the row from being emptied.
  platform::FolderCheck check = platform::FolderCheck::kMissing;
  // The error code (the system's numbering) that kept the last look from seeing the
  // directory (check kUnreadable) or all of its files (count "?"); 0 when none did.
  int32_t error = 0;
};

// What LoadList found.
enum class ListFile {
  kMissing,           // no fegro.dat: the list starts empty
  kTrusted,           // read; it belongs to the user and nobody else may write it
  kForeignOwner,      // read; it belongs to another user
  kWritableByOthers,  // read; group or others may write it
  kUnreadable,        // it is there but cannot be read; it is never saved over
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
  // file does not exist or cannot be read.
  ListFile LoadList();
  ListFile listFile() const { return listFile_; }
  // The error code of an unreadable list file.
  int listReadError() const { return listReadError_; }
  // A list that someone else may have planted is shown but not emptied by itself.
  bool CountdownMayRun() const;
  // Writes fegro.dat: the title and the directory cell of every row. Returns 0 or an
  // error code; a failure is also logged, the caller goes on in any case. A list file
  // that could not be read is never saved over.
  int SaveList() const;

  // Puts the directory into the first free row (growing the list when there is
  // none) and counts its files, or marks it "?" when it is missing or may not be
  // emptied (see OpenCleanableFolder). Whatever keeps a look from seeing the directory
  // or all of its files is logged with its code, and the count shows "?". A text holding a line
  // break is refused: it could not be saved as one line. False when refused.
  bool AddDirectory(const std::string& directory);
  // Exact, case-sensitive comparison of the trimmed texts.
  bool IsInList(const std::string& directory) const;
  // AddDirectory for each directory not yet in the list, in order, counting what
  // happened to each.
  struct AddCounts {
    int added = 0;
    int present = 0;  // already in the list (also when given twice)
    int refused = 0;  // holds a line break
    bool operator==(const AddCounts&) const = default;
  };
  AddCounts AddDirectories(const std::vector<std::string>& directories);
  // Rows below move up; the last row becomes free.
  void RemoveRow(int row);
  void RemoveAllRows();
  // Orders the filled rows by marker, then directory, then count, each as the user's
  // locale orders texts, without regard to case.
  void SortRows();
  // Recounts every listed directory that may be emptied and marks the others "?".
  void RefreshCounts();
  // Empties every listed directory in list order: marker ">", delete, recount. A
  // directory that may not be emptied is looked at again and keeps "?"; one that
  // cannot be opened now is marked "?" and its count "?". An error while deleting
  // does not stop the deletion, which goes on with what it can see.
  void CleanAll();

 private:
  void SetRow(int row, ListRow cells);

  ListDisplay* display_;
  std::vector<ListRow> rows_;
  ListFile listFile_ = ListFile::kMissing;
  int listReadError_ = 0;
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

}  // namespace fegro
