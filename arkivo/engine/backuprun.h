// The backup run: copies the source trees of the dialog's rows into their target
// directories, shows its progress through the run dialog and writes the run report.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "arkivo/engine/rundisplay.h"
#include "arkivo/engine/walkrule.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/targetlevel.h"
#include "shared/platform/tempname.h"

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

// Why a run or a completion did not begin at the question about its target root.
enum class RootRefusal : uint8_t {
  kNone,        // it began
  kMissing,     // the root does not exist, and the user did not let it be made
  kNotMounted,  // the root is a bare folder (a disk not mounted), and the user did not let
                // it be filled
};

// Before the first copy of a run or a completion: kNone when the target root exists (a
// link to a directory counts), cannot be looked at (the copies then tell why they
// fail), or the user lets it be made or filled; otherwise the user is told that nothing
// was copied. On Linux a missing root is often a backup disk that is not mounted, and
// so is an empty folder on its parent's file system where a backup was made before
// (backedUpBefore): without the question the copies would fill the system disk.
RootRefusal ConfirmTargetRoot(const std::string& root, bool backedUpBefore);

// True when the definition CurrentBackup has a last backup.
bool CurrentBackupRanBefore();

// "am DD.MM.YYYY um HH:MM Uhr." of a moment: how the heads of the run report and of
// the check report name their time.
std::string ReportMoment(double now);
// The count of the copies over three lines, as the run dialogs show it: "12\rDateien\r
// kopiert.", "1\rDatei\rkopiert.".
std::string CopiedCountText(int32_t total);
// The last line of a log: "12 Dateien wurden kopiert.", "1 Datei wurde kopiert.".
std::string CopiedFilesLine(int32_t total);

// A definition that was never backed up: every file counts as changed.
constexpr int64_t kNeverBackedUp = INT64_MIN;
// Files stamped up to a second before the stored moment still count as changed: the
// file systems stamp by a coarser clock than the run reads when it begins (a tick of a
// few milliseconds behind it), and a clock may be set back a little by its time
// service, so a file saved right after the run began may carry a time before it.
constexpr int64_t kCutOffMargin = 1'000'000'000;

// The cut-off of a supplementary run, an instant (nanoseconds since the epoch, UTC):
// the definition's last backup, whole days of lastDate plus the time of day of
// lastTime read as a local moment (in the hour repeated when summer time ends, its
// earlier instant), less kCutOffMargin. kNeverBackedUp for lastDate 0.0.
int64_t BackupCutOff(double lastDate, double lastTime);

class BackupRun {
 public:
  explicit BackupRun(RunDisplay& display) : display_(display) {}

  // Inputs, set by the dialog before RunBackup. A supplementary run whose cut-off lies
  // after the moment it begins becomes a full one (FullBackup true, CutOffNote).
  bool FullBackup = true;
  int64_t CutOff = kNeverBackedUp;  // see BackupCutOff
  std::string ExcludedExtensions;   // upper case, one pattern per line, each ended by CR LF
  std::string ExcludedFiles;        // upper case, one full path per line, each ended by CR LF

  // Run variables: valid during one run, kept until the next.
  int32_t RunStatus = 0;
  int32_t TotalCopied = 0;
  int32_t RowCopied = 0;
  int CurrentRow = 0;
  std::string RowMark;
  std::vector<std::string> RunMessages;
  // Why the last RunBackup did not begin; kNone when it did.
  RootRefusal Refusal = RootRefusal::kNone;
  // Set when the run was a full one because its cut-off lay after the moment it began
  // (a clock that was ahead): the line that says so, in the report and in a box.
  std::string CutOffNote;

  // The whole run for the definition CurrentBackup ("Kopiervorgang starten"). A
  // failure that the run does not expect is shown to the user in a box.
  void RunBackup();
  // "Abbrechen": the run stops at its next message pass.
  void Cancel() { RunStatus = kRunCancelled; }

  // Copies one level of a source tree (root + relative path, every level below the
  // root opened from its parent without following a link) and descends into its
  // subdirectories. A supplementary run copies what changed since the cut-off and every
  // file the backup lacks: each target directory is listed once beside its source
  // directory. Before a file is copied into a target directory, the stale temporary
  // copies there are removed.
  void CopyTree(const std::string& sourceRoot, const std::string& targetRoot,
                const std::string& relativePath, bool directoryFlag);
  // True when the entry's last-write time or its change time (written, moved in,
  // linked, its rights changed) is at or after the cut-off: a file that arrived with an
  // old last-write time counts too.
  bool IsChanged(const platform::FileEntry& entry) const;
  // A directory whose change time is at or after the cut-off while its last-write time
  // is before it: moved in, renamed or its rights changed, with nothing made or removed
  // in it since. The files inside a moved directory keep both their times, so every
  // file below it counts as changed.
  bool IsMovedIn(const platform::FileEntry& directory) const;
  bool PassesExclusions(std::string_view name) const;
  void ReportCopyError(const platform::CopyResult& result, const std::string& source,
                       const std::string& targetDirectory);
  void AddCancelNote();
  // Writes the run report as the definition's log file and offers to show it after
  // errors; true when the user chose to see it.
  bool WriteRunReport();

 private:
  void RunSteps();
  void CopyRows();
  void EndSteps();
  // One directory of the walk: relativePath below the source root, opened from its
  // parent's listing by its name (without a parent: below the root by its path); mirror
  // is its target directory. wholeTree: every file below it counts as changed.
  void CopyLevel(const platform::FileFinder* parent, const std::string& name,
                 platform::TargetLevel& mirror, const std::string& sourceRoot,
                 const std::string& targetRoot, const std::string& relativePath, bool directoryFlag,
                 bool wholeTree);
  // A supplementary run copies every file below a directory whose files may have
  // arrived with old times and old names: one moved in, or one whose times could not be
  // read. (What the backup lacks is copied anyway.)
  bool HasArrived(const platform::FileEntry& directory) const;
  // Whether a supplementary run copies the file: changed, or lacking in the backup
  // (taken: what the listing of its target directory found there).
  bool NeedsCopy(const platform::FileEntry& file, const platform::TakenNames& taken,
                 platform::TargetLevel& mirror, bool directoryFlag, bool wholeTree) const;
  // Lists the target directory once: removes the stale temporary copies there and, with
  // taken, tells which names the backup holds.
  void SweepTarget(platform::TargetLevel& mirror, const platform::FileFinder& source,
                   const std::string& targetDirectory, platform::TakenNames* taken);
  // A supplementary run whose cut-off lies after the run's beginning becomes a full one.
  void DistrustCutOffAfterNow();
  void CopyFileEntry(int sourceDirectoryFd, const std::string& sourceDirectory,
                     const std::string& targetDirectory, const std::string& name);
  void ReportUnreadDirectory(const std::string& directory, const platform::FileFinder& finder);
  // Narrows the target folder of a source folder that the walk visits to the source
  // folder's bits; false (reported) when that fails: no file goes into it then.
  bool NarrowsTargetFolder(const std::string& targetDirectory, const platform::FileFinder& finder);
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
  // Temporary copies changed before this are left over from an earlier run.
  int64_t staleBefore_ = 0;
};

}  // namespace engine
