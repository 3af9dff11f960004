// The backup completion: copies into the backup the files that a check found missing,
// directory by directory, for the rows the user ticked (or all of them when it runs
// by itself after a check). Files present in the target are never touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/completiondisplay.h"
#include "arkivo/engine/copyerrors.h"

namespace engine {

// One directory of the completion list. Its files are those of source + relative; they
// go to target + relative.
struct CompletionRow {
  bool ticked = false;
  int32_t count = 0;       // missing files found by the check
  std::string countText;   // the count; " >>>" appended while the row is copied
  std::string source;      // with a trailing "/"
  std::string relative;    // each level followed by "/"; empty for the source itself
  std::string target;      // with a trailing "/"
  std::string targetRoot;  // the target the user entered, which the copies may not leave
};

class BackupCompletion {
 public:
  explicit BackupCompletion(CompletionDisplay& display) : display_(display) {}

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
  void AddRow(int32_t count, const std::string& source, const std::string& relative,
              const std::string& target, const std::string& targetRoot);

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

 private:
  void RunSteps();

  CompletionDisplay& display_;
  std::string sourcePath_;  // reused for every file
  // The copy that set CopyStatus, when a copy did.
  std::optional<FailedCopy> failedCopy_;
  // Temporary copies changed before this are left over from an earlier run.
  int64_t staleBefore_ = 0;
};

}  // namespace engine
