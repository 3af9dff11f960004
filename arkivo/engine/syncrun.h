// The synchronisation run: brings the two directory trees of each pair of a stored
// synchronisation together, shows its progress through the run dialog and writes the
// synchronisation's log.
//
// Each pair goes in three steps. The walk lists both trees (syncwalk.h); the plan
// decides every path from what each side holds and from the pair's state, by the table
// in syncplan.h; then the run carries the decisions out in the walk's order:
// - a copy follows the backup run's rules (CopyOneFile): no link below a root is
//   followed or written through, a copy is complete under its final name or not there,
//   a source that changed during its copy is not copied (32);
// - a file to be replaced, and an entry to be moved into the trash, is checked against
//   its listing right before the rename over it or into the trash; one that changed
//   meanwhile is left as it is and reported (the next run applies the table to it).
//   What remains is the moment between that check and the rename;
// - a conflict keeps the file that loses its name under a conflict name, in its own
//   directory first and then in the other; a copy of the same content kept by an
//   earlier, interrupted run is taken instead of a second one;
// - a deletion moves the other side's entry into the trash of its file system
//   (platform/trash.h): nothing is ever unlinked. Before a side would move more than
//   half of its files, or more than 1,000, the user is asked once; "Nein" leaves them
//   and what they would bring back as they are, reported, until the next run asks again;
// - temporary names left by a killed copy, or by a killed probe of a root, are cleared.
// Then both sides are flushed to disk, and the pair gets its new state: what both now
// hold in common; a path that did not go through keeps its entry of the old state, so
// that the next run decides it again as this one did. A cancelled run stores nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/engine/copyerrors.h"
#include "arkivo/engine/syncdisplay.h"
#include "arkivo/engine/syncstate.h"
#include "arkivo/engine/syncwalk.h"
#include "arkivo/store/synchronisations.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/trash.h"

namespace engine {

class SyncRun {
 public:
  SyncRun(SyncDisplay& display, store::SyncStore& store) : display_(display), store_(store) {}

  // Without a window nobody can be asked: with this set, moving many files into the
  // trash is taken as confirmed (the command line's option); otherwise the question is
  // asked, and a command answers "Nein".
  bool MassTrashConfirmed = false;

  // Run variables: valid during one run, kept until the next. RunStatus is 0, a stop
  // code of the backup run (999 cancelled, 112 disk full, 267 directory cannot be
  // made) that ended the run, or 1 after an unexpected failure.
  int32_t RunStatus = 0;
  int32_t TotalCopied = 0;
  int32_t TotalTrashed = 0;
  int32_t PairCopied = 0;
  int CurrentPair = 0;
  std::string PairMark;
  std::vector<std::string> RunMessages;  // errors and pairs not synchronised; released at the end
  size_t ErrorsReported = 0;             // RunMessages' lines, kept after the end
  std::vector<std::string> Conflicts;    // files kept under a conflict name
  std::vector<std::string> Trashed;      // entries moved into the trash
  int32_t PairsWalked = 0;               // pairs whose trees were listed
  bool DirectoryMissing = false;         // a pair was left out: a directory missing or empty

  // The whole run of the stored synchronisation `index` ("Synchronisation starten").
  // First, for each pair with a directory that is missing, or empty while the other is
  // not (an unplugged stick leaves an empty or missing mount point), the user is asked
  // whether to go on with it; "Nein" leaves the pair out, and when no pair is left
  // nothing runs. A failure that the run does not expect is shown in a box.
  void RunSync(size_t index);
  // "&Abbrechen": the run stops at its next message pass.
  void Cancel() { RunStatus = kCancelled; }

  // Writes the log and offers to show it after errors or conflicts; true when the user
  // chose to see it.
  bool WriteSyncReport();

  static constexpr int32_t kUnexpectedFailure = 1;
  static constexpr int32_t kCancelled = 999;
  // More files than this, or more than half of a side's, are not moved into its trash
  // without a question.
  static constexpr size_t kMassTrashFiles = 1000;

 private:
  // What becomes of a pair, decided before the run.
  enum class PairStart {
    kRun,
    kMakeFirst,   // the first directory is made first
    kMakeSecond,  // the second directory is made first
    kDeclined,    // the user answered "Nein"
    kLeftOut,     // neither directory exists
  };
  struct PairPlan {
    PairStart start;
    std::string reason;  // the report's line for a pair that does not run
  };
  // One of the pair's two directories.
  struct Side {
    std::string root;  // as entered
    std::string real;  // without links, for the trash's records
    // The directory of the last entry worked on (below the root), open.
    std::string openDirectory;
    std::optional<platform::FileFinder> open;
  };

  void RunSteps(size_t index);
  std::vector<PairPlan> AskAboutPairs(const store::Synchronisation& sync);
  void SyncPairs(size_t index, const std::vector<PairPlan>& plans);
  // True when the store changed (a new identity or new times).
  bool SyncPair(size_t index, size_t pair, const PairPlan& plan);
  bool Prepare(const store::SyncPair& pair, const PairPlan& plan);
  // Walks, plans and carries out one pair; false when it was cancelled or could not be
  // walked (then no state is stored).
  bool Synchronise(platform::FileFinder roots[2]);
  // Reads the pair's state into old_: as both of its files hold it, or none when a file
  // is missing or they do not belong together. 0, or the code of a file that could not
  // be read (then failedSide tells whose): no state to decide without.
  int32_t ReadState(platform::FileFinder roots[2], int& failedSide);
  // Writes the new state to both sides (after the flush); reported when it fails.
  void WriteState(platform::FileFinder roots[2]);
  // Asks before mass deletion; a side whose deletions wait gets true.
  void AskBeforeMassTrash(const std::vector<SyncPath>& paths, const size_t files[2]);
  bool Flush();
  void EndSteps();

  // The decisions.
  void Carry(SyncPath& path, const std::vector<SyncPath>& paths);
  void CompareBoth(const SyncPath& path, const std::vector<SyncPath>& paths);
  void CopyOver(const SyncPath& path, int to);
  void ResolveConflict(const SyncPath& path, const std::vector<SyncPath>& paths);
  // The conflict copy of the loser's entry in its own directory: an identical one an
  // earlier run kept, or a new one. Its name, or nullopt (reported).
  std::optional<std::string> KeepLoser(const SyncPath& path, int loser,
                                       const std::vector<SyncPath>& paths, bool& made);
  void MoveToTrash(const SyncPath& path, int side);
  void ClearLeftovers(const std::vector<Leftover>& leftovers);

  // The new state: the entry of a path as both sides hold it now, or the old one.
  void RecordListed(const SyncPath& path);
  // Records what the two sides hold at the path now (after a copy); false when that
  // could not be told or differs from what was copied.
  bool RecordNow(const std::string& path, const ListedSide* source, int sourceSide);
  void KeepOld(const SyncPath& path, bool withBelow);

  // The open directory of a path's level on a side (-1, reported, when it cannot be
  // opened), and the full path of the entry there.
  int LevelFd(int side, const std::string& path);
  std::string FullPath(int side, const std::string& path) const;

  // Copies and counts; 0, the copy's code, or kReported for a failure already reported.
  int32_t CopyEntry(int from, const std::string& path, int to, const std::string& targetPath,
                    bool overwrite, const platform::ListedEntry* expected);
  void ReportCopyFailure(int32_t code, int from, const std::string& path,
                         const std::string& targetPath);
  void AddError(const std::string& line);
  void AddCancelNote();
  void ShowCount();
  bool GoOn();

  SyncDisplay& display_;
  store::SyncStore& store_;
  std::string syncName_;
  std::string logFile_;
  std::string conflictMoment_;  // "DD.MM.YYYY HH.MM", the run's start
  // The pair being synchronised.
  std::string identity_;
  bool pairFailed_ = false;
  bool trashWaits_[2] = {false, false};
  std::vector<std::string> writtenRoots_;
  Side sides_[2];
  std::optional<platform::Trash> trash_;
  IdentityKeeping keeping_;
  std::optional<PairState> old_;
  std::vector<StateEntry> next_;
  std::vector<std::string> madeNames_;  // conflict names made in this run, full paths
  std::string currentFileText_;
  platform::CopyResult lastFailure_;  // of the last copy that failed
};

}  // namespace engine
