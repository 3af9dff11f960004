// The backup completion: copies into the backup the files that a check found missing,
// directory by directory, for the rows the user ticked (or all of them when it runs
// by itself after a check). Files present in the target are never touched. A restore
// (restoration.h) copies the other way round through the same rows and run, and tells
// its results through the protected steps below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/completiondisplay.h"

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

  // "Ergänzen": asks "<figure> Dateien kopieren?" and, when the target root is missing,
  // whether to make it (ConfirmTargetRoot); then copies the ticked rows and shows the
  // code of a failed copy. A file is only ever added: a name taken in the target, also
  // one taken while the run is under way, is passed over.
  void ManualRun();
  // Completion mode: every row ticked, then the run without the first question.
  void AutomaticRun();
  // Both runs do nothing while a run is under way (Busy): the dialog lets messages run
  // during a run, and a second run would remove rows the first still works through.
  // "&Abbrechen": the run ends after the file being copied, without a message.
  void Stop();

  bool PassesExclusions(std::string_view name) const;

 protected:
  // The run over the ticked rows, after the target roots were confirmed
  // (ConfirmRoots); RunFinished follows it.
  void RunSteps();

  // The steps a restore tells otherwise; each one's own text says what a completion
  // does.
  // The target root of the ticked rows is there or may be made (ConfirmTargetRoot).
  virtual bool ConfirmRoots();
  // A file copied.
  virtual void FileCopied() {}
  // A copy failed: the run ends (CopyStatus), ErrorFileName names the file.
  virtual void CopyFailed(int32_t code, const std::string& source,
                          const std::string& targetDirectory);
  // A directory of the source or the target could not be read: the run ends there.
  virtual void DirectoryUnread(int32_t code, const std::string& directory);
  // The name was taken in the target when the copy was to be put in place, or, for a
  // file the row names, when its turn came: passed over.
  virtual void NameTaken(const std::string&) {}
  // The row is done: "OK", or, after a failure, its count again and the run ends.
  virtual void RowDone(size_t row);
  // After the run: the code of a failed copy is shown.
  virtual void RunFinished();

  CompletionDisplay& display_;

 private:
  std::string sourcePath_;  // reused for every file
  // The ticked files of the row being copied, when it names its files.
  std::unordered_set<std::string> tickedFiles_;
  bool namedFilesOnly_ = false;
  std::string sourceRoot_;  // of the row being copied
};

}  // namespace engine
