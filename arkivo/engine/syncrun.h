// The synchronisation run: brings the two directory trees of each pair of a stored
// synchronisation together, shows its progress through the run dialog and writes the
// synchronisation's log.
//
// For every relative path below the pair's two directories:
// - a file or link on one side only is copied to the other (never over anything: a
//   name that turned up there meanwhile is an error); a directory on one side only is
//   made on the other when the walk reaches it, empty ones too;
// - of two files (or links) whose last-write times lie within 2 seconds of each other
//   and whose sizes are equal, nothing is copied; otherwise the newer is copied over
//   the older. Before the older is replaced it is kept under a conflict name, in both
//   directories, when it changed since the pair's last synchronisation (or, before
//   the first, when its content differs): its last-write time is at most 2 seconds
//   before the moment that run began or later, or its change time is after the moment
//   that run ended (the run's own copies fall between the two);
// - two files within 2 seconds whose sizes differ are a conflict too: the first
//   directory's keeps the name in both, the second's is kept under a conflict name;
// - nothing is ever deleted; entries of different kinds under one name are reported
//   and left alone; FIFOs, sockets and device nodes take no part.
// The copy rules are the backup run's (CopyOneFile): no link below a root is followed
// or written through, a copy is complete under its final name or not there, a source
// that changed during its copy is not copied (32). A pair that went through without an
// error is flushed to disk on both sides before its new times are stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/engine/copyerrors.h"
#include "arkivo/engine/syncdisplay.h"
#include "arkivo/store/synchronisations.h"
#include "shared/platform/fileservices.h"

namespace engine {

class SyncRun {
 public:
  SyncRun(SyncDisplay& display, store::SyncStore& store) : display_(display), store_(store) {}

  // Run variables: valid during one run, kept until the next. RunStatus is 0, a stop
  // code of the backup run (999 cancelled, 112 disk full, 267 directory cannot be
  // made) that ended the run, or 1 after an unexpected failure.
  int32_t RunStatus = 0;
  int32_t TotalCopied = 0;
  int32_t PairCopied = 0;
  int CurrentPair = 0;
  std::string PairMark;
  std::vector<std::string> RunMessages;  // errors and pairs not synchronised
  std::vector<std::string> Conflicts;    // files kept under a conflict name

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
  // One of the pair's two trees at the level being walked.
  struct Side {
    std::string root;       // the directory as entered
    std::string directory;  // the root, "/", the level's relative path
    platform::FileFinder* finder;
  };
  // The entries of one name in the two directories; either may be missing.
  struct NamePair {
    const platform::FileEntry* first;
    const platform::FileEntry* second;
  };
  // A copy without a file to keep first: done after the level's conflicts, all copies
  // into one directory in a row.
  struct PlainCopy {
    const std::string* name;
    bool toSecond;
    bool replaces;
  };

  void RunSteps(size_t index);
  std::vector<PairPlan> AskAboutPairs(const store::Synchronisation& sync);
  void SyncPairs(size_t index, const std::vector<PairPlan>& plans);
  // True when the pair's new times were stored.
  bool SyncPair(size_t index, size_t pair, const PairPlan& plan);
  // Whether the pair can run: it is not left out, its missing directory could be made
  // and its directories lie apart. Reports why not.
  bool Prepare(const store::SyncPair& pair, const PairPlan& plan);
  // Flushes the directories that received copies; false (reported) when that failed.
  bool Flush();
  void EndSteps();

  void SyncLevel(const std::string& relative, platform::FileFinder& first,
                 platform::FileFinder& second);
  bool ListLevel(platform::FileFinder& finder, const std::string& directory,
                 std::vector<platform::FileEntry>& entries);
  void SyncFiles(const NamePair& entries, std::vector<PlainCopy>& plain);
  void SyncDirectory(const std::string& relative, const NamePair& entries,
                     platform::FileFinder& first, platform::FileFinder& second);
  // Whether the older file must be kept before the newer replaces it: it changed since
  // the pair's last synchronisation, or before the first its content differs from the
  // newer's. nullopt (reported) when the two cannot be compared.
  std::optional<bool> MustKeep(const platform::FileEntry& older, bool olderIsFirst,
                               const platform::FileEntry& newer);
  // Copies the entry `name` of one side under a free conflict name into its own
  // directory and then into the other's. The name, or nullopt (reported) when the
  // entry could not be kept in its own directory.
  std::optional<std::string> KeepUnderConflictName(const std::string& name, bool keptIsFirst);
  std::string ConflictName(const std::string& name, int attempt) const;
  bool NameTaken(const std::string& name) const;

  // Copies and counts; 0, the copy's code, or kReported for a failure already reported.
  int32_t CopyEntry(const Side& from, const std::string& name, const Side& to,
                    const std::string& targetName, bool overwrite);
  // CopyEntry with its failure reported; true when copied.
  bool Copy(const Side& from, const std::string& name, const Side& to,
            const std::string& targetName, bool overwrite);
  // Reports the last copy, which failed with the code.
  void ReportCopyFailure(int32_t code);
  // An error line: the pair is marked and gets no new times.
  void AddError(const std::string& line);
  void AddCancelNote();
  void ShowCount();
  Side& SideOf(bool first) { return first ? first_ : second_; }

  SyncDisplay& display_;
  store::SyncStore& store_;
  std::string syncName_;
  std::string logFile_;
  std::string conflictMoment_;  // "DD.MM.YYYY HH.MM", the run's start
  // The pair being synchronised.
  std::optional<store::SyncTimes> lastSync_;
  bool pairFailed_ = false;
  std::vector<std::string> writtenRoots_;
  Side first_{}, second_{};
  // The level whose files are being synchronised: its listings (sorted by name) and
  // the conflict names made in it.
  const std::vector<platform::FileEntry>* levelFirst_ = nullptr;
  const std::vector<platform::FileEntry>* levelSecond_ = nullptr;
  std::vector<std::string> levelMade_;
  std::string sourcePath_;
  std::string currentFileText_;
  FailedCopy failedCopy_;  // the last copy that failed
};

}  // namespace engine
