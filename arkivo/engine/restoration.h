// Getting files back out of a backup: a search, the check the other way round, and a
// restore, the completion's run the other way round.
//
// The search compares parts of the backup with their places: each row's backup folder
// whole with its source directory (what the source lacks: what was deleted since), or
// the parts a user picked, with their source directories or with a folder he picked.
// Its result is the completion list: a row per folder that lacks files, with the
// files' names, each of which can be left out. The exclusions hold as in the run, but
// a file picked by its name is taken as it is.
//
// A restore copies the ticked files of the ticked rows under the backup's rules the
// other way round: a name taken at the place is never replaced; a missing folder is
// made below the place's root (a missing root only with the user's leave and only in an
// existing folder, as a copy of its backup folder; the rows of a root not made are left
// out, the others run); no link below a root is followed or
// written through; content and metadata as a backup copies them. Each row then shows
// "OK" or "??" and the number of files restored; the failures and the names that were
// taken go to the log "Wiederherstellung <Name>.log", which is offered after them. The
// count file is not touched.
//
// A backup folder holds the files of one source directory, unless two sources share
// its name (a backup keeps only a source's last level) or one of them is "/", whose
// backup is the whole target: what lies there then has no certain place, and the search
// says so rather than offer it; it can still be copied into a folder of the user's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/backupcompletion.h"
#include "arkivo/engine/checkdisplay.h"
#include "arkivo/engine/completiondisplay.h"

namespace engine {

// How the backup folder of a row stands for a restore into its source directory.
struct RowPlace {
  enum class State : uint8_t {
    kOwn,            // its files go back to the source directory
    kBackupMissing,  // there is no backup folder
    kShared,         // it holds the files of other sources too
    kPlaceMissing,   // neither the source directory nor the folder that held it exists
  };
  State state = State::kOwn;
  std::string source;  // as the row gives it
  std::string backup;  // the row's target directory, without a trailing "/"
  // The backup folder's path below the target: the source's last level; empty for "/".
  std::string name;
  // Why nothing can go back to the source directory; empty for kOwn.
  std::string note;
  // The backup folders of other rows that lie in this one (in "/"'s, the whole target).
  std::vector<std::string> passedOver;
};

// A part of a backup a user picked: a folder, with everything below it, or a file.
struct BackupPick {
  int row = 0;       // the row (from 1) whose backup folder it lies in
  std::string path;  // below that folder, levels joined by "/"; empty: the folder itself
  bool folder = true;
};

// An entry of a backup folder.
struct BackupEntry {
  std::string name;
  bool folder = false;
  uint64_t size = 0;
  int64_t writeTimeNs = 0;  // nanoseconds since the epoch (UTC)
  bool ticked = true;       // the file of a list row: whether it is restored
};

struct BackupListing {
  std::vector<BackupEntry> entries;
  // Why the folder could not be read whole; empty when it could.
  std::string failure;
};

// The last line of a restore's log: "12 Dateien wurden wiederhergestellt.", "1 Datei
// wurde wiederhergestellt.".
std::string RestoredFilesLine(int32_t total);

// The log of a restore in the data directory: "Wiederherstellung <Name>.log", with "/"
// and control characters made "_".
std::string RestoreLogName(const std::string& definitionName);

class Restoration : public BackupCompletion {
 public:
  // rows: the definition's rows (source directory, target directory) as the check has
  // them, through which the search shows its progress; list: the completion list.
  Restoration(CheckDisplay& rows, CompletionDisplay& list);

  // The definition's target; the exclusion texts (ExcludedExtensions, ExcludedFiles)
  // hold for the search and the copies.
  std::string Target;

  // What the last restore did: the files copied, the failures and the paths whose
  // names were taken (also those the search found taken in a folder of the user's).
  int32_t TotalCopied = 0;
  std::vector<std::string> Messages;
  std::vector<std::string> Kept;

  // Where the files of each row belong, by row from 0.
  std::vector<RowPlace> Places() const;

  // The search of what the source directories lack: every row's backup folder whole, or
  // only the picks. The list is filled with nothing ticked. A row whose files have no
  // place is a note of the report; a pick of such a row is refused: false, the user told.
  bool Search(const std::vector<BackupPick>& picks = {});
  // The search of the picks (none: every row whole) against a folder the user picked:
  // each pick below it at its path from the backup folder's name (for "/", from the
  // folder itself). The list is filled with every row ticked, and the names the folder
  // holds already are kept in Kept. False, the user told, when the folder does not
  // exist or lies in the backup.
  bool SearchInto(const std::vector<BackupPick>& picks, const std::string& folder);
  // The picks the ticked files of the list are.
  std::vector<BackupPick> TickedPicks() const;
  // The pick a path of a source directory names: what the backup holds at that place,
  // in the backup folder of the deepest source directory that holds the path. nullopt,
  // with the reason in failure, when no source directory holds it or the backup has
  // nothing there.
  std::optional<BackupPick> PickOf(const std::string& path, std::string& failure) const;

  // The ticked files copied back. With ask, after the question "<figure> Dateien
  // wiederherstellen?" (into a folder: "<figure> Dateien nach <folder> kopieren?").
  // Nothing while a run is under way.
  void RestoreTicked(bool ask);
  // Every row and file ticked, then RestoreTicked.
  void RestoreAll(bool ask);
  // "Abbrechen": the search or the copies stop at their next message pass.
  void Cancel();
  // The last search or restore was stopped so.
  bool Cancelled() const;

  // The search's report: a check report in the restore direction.
  const CheckReport& Report() const { return check_.Report; }
  // What the dialog's head shows: the report's first line; what the search found, or
  // what the last restore did; then every note and every folder not read.
  std::vector<std::string> Summary() const;

  // The files of a list row, ticked or not, with their sizes and times in the backup.
  BackupListing FilesOf(size_t row) const;
  // A file of a list row left out or taken again; its count and the figure follow.
  void SetFileTicked(size_t row, size_t file, bool ticked);
  // A folder of a row's backup: its folders, then its files and links, each by name.
  // Below "/" the other rows' backup folders are left out.
  BackupListing ListFolder(const BackupPick& folder) const;

 protected:
  bool ConfirmRoots() override;
  // A folder of the user's keeps its bits.
  bool NarrowsTargetFolders() const override { return false; }
  void FileCopied() override;
  void CopyFailed(const FailedCopy& copy) override;
  void DirectoryUnread(int32_t code, const std::string& directory) override;
  void NameTaken(const std::string& path) override;
  void RowDone(size_t row) override;
  void RunFinished() override;

 private:
  // The check's part for a pick, its files going to place (below root).
  RestorePart PartOf(const BackupPick& pick, const RowPlace& row, const std::string& place,
                     const std::string& root) const;
  // The row's place root is there, or was made with the user's leave; else why not, as
  // the start of a box's text (empty when the user declined).
  bool MadeRoot(const CompletionRow& row, std::string& why);
  void AddParts(const std::vector<BackupPick>& picks, const std::vector<RowPlace>& places,
                const std::string& into);
  void RunSearch();
  void WriteLog();

  CheckDisplay& rows_;
  BackupCheck check_;
  // The folder of the last SearchInto; empty after Search.
  std::string into_;
  bool restored_ = false;  // a restore ran since the last search
  int32_t rowCopied_ = 0;
  bool rowFailed_ = false;
};

}  // namespace engine
