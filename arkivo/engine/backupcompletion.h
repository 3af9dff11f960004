// The backup completion: copies into the backup the files that a check found missing,
// directory by directory, for the rows the user ticked (or all of them when it runs
// by itself after a check). Files present in the target are never touched. A restore
// (restoration.h) copies the other way round through the same rows and run, and tells
// its results through the protected steps below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/completiondisplay.h"
#include "arkivo/engine/copyerrors.h"

namespace engine {

// A file of a row that the user may leave out.
struct RowFile {
  std::string name;
  bool ticked = true;
};

// One directory of the completion list. Its files are those of source + relative; they
// go to target + relative.
struct CompletionRow {
  bool ticked = false;
  int32_t count = 0;            // missing files found by the check (of a restore: those ticked)
  std::string countText;        // the count; " >>>" appended while the row is copied
  std::string source;           // with a trailing "/"
  std::string relative;         // each level followed by "/"; empty for the source itself
  std::string target;           // with a trailing "/"
  std::string targetRoot;       // the target the user entered, which the copies may not leave
  std::string sourceRoot = {};  // as MissingFiles::sourceRoot
  // A restore's files, by name: only the ticked ones are copied. Empty: every file of
  // the directory that passes the exclusions and that the target lacks.
  std::vector<RowFile> files = {};
};

class BackupCompletion {
 public:
  explicit BackupCompletion(CompletionDisplay& display) : display_(display) {}
  virtual ~BackupCompletion() = default;
  BackupCompletion(const BackupCompletion&) = delete;
  BackupCompletion& operator=(const BackupCompletion&) = delete;

  // The check's filter texts, set with the report.
  std::string ExcludedExtensions;
  std::string ExcludedFiles;

  std::vector<CompletionRow> Rows;
  bool Busy = false;
  // 0 while all goes well; the code of the first failed copy; 999 after "&Abbrechen".
  int32_t CopyStatus = 0;
  // The figure "Ausgewählte Dateien:" shows.
  int32_t Selection = 0;
  // Why the last run did not begin at the question about the target root; kNone when
  // it did.
  RootRefusal Refusal = RootRefusal::kNone;
  // What the last run did: the files it copied, and the text of the failed copy that
  // stopped it (also shown in a box), empty when none failed.
  int32_t Copied = 0;
  std::string Failure;

  // The rows of the report's missing-files lines, none ticked; Busy false, CopyStatus 0;
  // the selection figure follows.
  void FillRows(const CheckReport& report);
  void AddRow(const MissingFiles& line);

  // The selection figure: the counts of the ticked rows summed; "Ergänzen" enabled
  // when a row is ticked. Always 1.
  int UpdateSelection();
  // The user ticked or unticked a row; counted unless a run is under way.
  void SetTicked(size_t row, bool ticked);
  // The "X" header: every row unticked when one is ticked, otherwise every row ticked;
  // during a run the figure and "Ergänzen" stay as they are.
  void ToggleAllTicks();

  void CopyMissingFiles(const std::string& source, const std::string& relative,
                        const std::string& target, const std::string& targetRoot);
  void CopyCheckedRows();

  // "Ergänzen": asks "<figure> Dateien kopieren?" and, when the target root is missing
  // or bare, whether to make or fill it (ConfirmTargetRoot); then copies the ticked rows
  // and shows the code of a failed copy. A file is only ever added: a name taken in the
  // target, also one taken while the run is under way, is passed over. The stale
  // temporary copies in a row's target directory are removed before its first copy.
  void ManualRun();
  // Completion mode: every row ticked, then the run without the first question.
  void AutomaticRun();
  // Both runs do nothing while a run is under way (Busy): the dialog lets messages run
  // during a run, and a second run would remove rows the first still works through.
  // "&Abbrechen": the run ends after the file being copied, without a message.
  void Stop();

  bool PassesExclusions(std::string_view name) const;
  // The names of the files in the row's directory that its target lacks, by the rules
  // of the copies (the walk rule, the exclusions, present means any entry of that name
  // but a directory). A side that cannot be read gives what it could tell.
  std::set<std::string> LackingFiles(const CompletionRow& row) const;

 protected:
  // The run over the ticked rows, after the target roots were confirmed
  // (ConfirmRoots); RunFinished follows it.
  void RunSteps();

  // The steps a restore tells otherwise; each one's own text says what a completion
  // does.
  // The target root of the ticked rows is there or may be made or filled
  // (ConfirmTargetRoot, its answer in Refusal).
  virtual bool ConfirmRoots();
  // An existing target directory is first narrowed to its source's bits.
  virtual bool NarrowsTargetFolders() const { return true; }
  // A file copied: counted in Copied.
  virtual void FileCopied();
  // A copy failed: the run ends (CopyStatus), and its box names the file.
  virtual void CopyFailed(const FailedCopy& copy);
  // A directory of the source or the target could not be read: the run ends there.
  virtual void DirectoryUnread(int32_t code, const std::string& directory);
  // The name was taken in the target when the copy was to be put in place, or, for a
  // file the row names, when its turn came: passed over.
  virtual void NameTaken(const std::string&) {}
  // The row is done: "OK", or, after a failure, its count again and the run ends.
  virtual void RowDone(size_t row);
  // After the run: the failed copy is shown, its text kept in Failure.
  virtual void RunFinished();

  CompletionDisplay& display_;

 private:
  std::string sourcePath_;  // reused for every file
  // The ticked files of the row being copied, when it names its files.
  std::unordered_set<std::string> tickedFiles_;
  bool namedFilesOnly_ = false;
  std::string sourceRoot_;  // of the row being copied
  // The copy that set CopyStatus, when a copy did.
  std::optional<FailedCopy> failedCopy_;
  // Temporary copies changed before this are left over from an earlier run.
  int64_t staleBefore_ = 0;
};

}  // namespace engine
