// The backup run: copies the source trees of the dialog's rows into their target
// directories, shows its progress through the run dialog and writes the run report.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "arkivo/engine/rundisplay.h"
#include "arkivo/engine/walkrule.h"
#include "shared/platform/fileservices.h"

namespace engine {

// RunStatus values besides the codes of CopyOneFile.
constexpr int32_t kRunUnexpectedFailure = 1;
constexpr int32_t kRunCancelled = 999;

// A failure of the run that carries its own German text for the user (the log file
// cannot be written).
class RunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// While RunStatus holds one of these (cancelled, disk full, target directory cannot be
// created), no further file is looked at.
bool IsStopCode(int32_t runStatus);

// The one file filter of the system: true when the name (without directory) passes
// both upper-case exclusion texts (substring tests, no pattern matching).
bool PassesExclusions(std::string_view name, std::string_view excludedExtensions,
                      std::string_view excludedFiles);

// Before the first copy of a run or a completion: true when the target root exists (a
// link to a directory counts), cannot be looked at (the copies then tell why they
// fail), or the user lets it be made; otherwise the user is told
// that nothing was copied. (On Linux a missing root is often a backup disk that is
// not mounted: without the question the copies would fill the system disk.)
bool ConfirmTargetRoot(const std::string& root);

// "am DD.MM.YYYY um HH:MM Uhr." of a moment: how the heads of the run report and of
// the check report name their time.
std::string ReportMoment(double now);
// The count of the copies over three lines, as the run dialogs show it: "12\rDateien\r
// kopiert.", "1\rDatei\rkopiert.".
std::string CopiedCountText(int32_t total);
// The last line of a log: "12 Dateien wurden kopiert.", "1 Datei wurde kopiert.".
std::string CopiedFilesLine(int32_t total);

// The cut-off of a definition as packed file time: whole days of lastDate plus the
// time of day of lastTime. A definition that was never backed up (lastDate 0.0) gets
// the smallest value, so a supplementary run copies every file like a full run.
int32_t BackupCutOff(double lastDate, double lastTime);

class BackupRun {
 public:
  explicit BackupRun(RunDisplay& display) : display_(display) {}

  // Inputs, set by the dialog before RunBackup.
  bool FullBackup = true;
  int32_t CutOff = 0;
  std::string ExcludedExtensions;  // upper case, one pattern per line, each ended by CR LF
  std::string ExcludedFiles;       // upper case, one full path per line, each ended by CR LF

  // Run variables: valid during one run, kept until the next.
  int32_t RunStatus = 0;
  int32_t TotalCopied = 0;
  int32_t RowCopied = 0;
  int CurrentRow = 0;
  std::string RowMark;
  std::vector<std::string> RunMessages;

  // The whole run for the definition CurrentBackup ("Kopiervorgang starten"). A
  // failure that the run does not expect is shown to the user in a box.
  void RunBackup();
  // "Abbrechen": the run stops at its next message pass.
  void Cancel() { RunStatus = kRunCancelled; }

  // Copies one level of a source tree (root + relative path, every level below the
  // root opened from its parent without following a link) and descends into its
  // subdirectories.
  void CopyTree(const std::string& sourceRoot, const std::string& targetRoot,
                const std::string& relativePath, bool directoryFlag);
  // True when the entry's last-write time or its change time (written, moved in,
  // linked, its rights changed) is at or after the cut-off: a file saved in the
  // cut-off's own two-second step counts, and so does one that arrived with an old
  // last-write time.
  bool IsChanged(const platform::FileEntry& entry) const;
  // A directory whose change time is at or after the cut-off while its last-write time
  // is before it: moved in, renamed or its rights changed, with nothing made or removed
  // in it since. The files inside a moved directory keep both their times, so every
  // file below it counts as changed.
  bool IsMovedIn(const platform::FileEntry& directory) const;
  bool PassesExclusions(std::string_view name) const;
  void ReportCopyError(int32_t code, const std::string& source, const std::string& targetDirectory);
  void AddCancelNote();
  // Writes the run report as the definition's log file and offers to show it after
  // errors; true when the user chose to see it.
  bool WriteRunReport();

 private:
  void RunSteps();
  void CopyRows();
  void EndSteps();
  // One directory of the walk: relativePath below the source root, opened from its
  // parent's listing by its name (without a parent: below the root by its path).
  // wholeTree: every file below it counts as changed.
  void CopyLevel(const platform::FileFinder* parent, const std::string& name,
                 const std::string& sourceRoot, const std::string& targetRoot,
                 const std::string& relativePath, bool directoryFlag, bool wholeTree);
  // A supplementary run copies every file below a directory whose files may have
  // arrived with old times: one moved in, one the backup does not hold at `mirror` yet
  // (new to it, or its copies were lost), or one whose times could not be read.
  bool HasArrived(const platform::FileEntry& directory, const std::string& mirror) const;
  void CopyFileEntry(int sourceDirectoryFd, const std::string& sourceDirectory,
                     const std::string& targetDirectory, const std::string& name);
  void ReportUnreadDirectory(const std::string& directory, const platform::FileFinder& finder);
  void ReportUnexaminedFile(const std::string& path, int32_t code);
  void ShowCount();
  void FlushTargets();

  RunDisplay& display_;
  // The row's walk rule; it also knows the row's target root.
  std::optional<WalkRule> walkRule_;
  // Target roots that received a copy, flushed to disk before the new time is stored.
  std::vector<std::string> writtenRoots_;
  std::string sourcePath_;
  std::string currentFileText_;
  // The moment the run began: stored as the last backup when it ends without errors.
  double startedAt_ = 0.0;
};

}  // namespace engine
