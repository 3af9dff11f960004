#include "arkivo/engine/backupcompletion.h"

#include <algorithm>

#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/walkrule.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/filetime.h"
#include "shared/platform/targetdirectory.h"
#include "shared/platform/targetlevel.h"
#include "shared/platform/tempname.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"

namespace engine {

using namespace platform;

bool BackupCompletion::PassesExclusions(std::string_view name) const {
  return engine::PassesExclusions(name, ExcludedExtensions, ExcludedFiles);
}

void BackupCompletion::FillRows(const CheckReport& report) {
  Rows.clear();
  display_.clearRows();
  Busy = false;
  for (const MissingFiles& line : report.missing) AddRow(line);
  CopyStatus = 0;
  // The list changed: the figure and "Ergänzen" follow it.
  UpdateSelection();
}

void BackupCompletion::AddRow(const MissingFiles& line) {
  CompletionRow row{false,       line.count,      IntText(line.count), line.source, line.relative,
                    line.target, line.targetRoot, line.sourceRoot,     {}};
  for (const std::string& name : line.names) row.files.push_back({name, true});
  Rows.push_back(std::move(row));
  display_.addRow(Rows.back());
}

int BackupCompletion::UpdateSelection() {
  Selection = 0;
  bool anyTicked = false;
  for (const CompletionRow& row : Rows) {
    if (!row.ticked) continue;
    Selection += row.count;
    anyTicked = true;
  }
  display_.showSelection(Selection, anyTicked);
  return 1;
}

void BackupCompletion::SetTicked(size_t row, bool ticked) {
  if (row >= Rows.size()) return;
  Rows[row].ticked = ticked;
  if (!Busy) UpdateSelection();
}

void BackupCompletion::ToggleAllTicks() {
  bool anyTicked = false;
  for (const CompletionRow& row : Rows) anyTicked = anyTicked || row.ticked;
  for (size_t i = 0; i < Rows.size(); ++i) {
    Rows[i].ticked = !anyTicked;
    display_.setRowTicked(i, !anyTicked);
  }
  // During a run the ticks change, but the figure and "Ergänzen" wait for its end.
  if (!Busy) UpdateSelection();
}

void BackupCompletion::CopyMissingFiles(const std::string& sourceDirectory,
                                        const std::string& relativeDirectory,
                                        const std::string& targetDirectory,
                                        const std::string& targetRoot) {
  display_.pump();
  // Only files are taken here (each subdirectory is a row of its own), so the rule
  // decides by their kind alone.
  WalkRule rule(RemoveBackslash(targetDirectory));
  const std::string source = AddBackslash(sourceDirectory);
  const std::string relative = AddBackslash(relativeDirectory);
  const std::string directory = source + relative;
  const std::string target = AddBackslash(targetDirectory) + relative;
  {
    // Presence is tested without following a link below the target root; the levels
    // below the source are opened from their parents without following one, and each
    // file is copied from its open directory, so nothing that took a level's place
    // since the check is ever entered.
    TargetLevel targetLevel(targetRoot, target);
    FileFinder finder = FindBelowRoot(sourceRoot_.empty() ? source : sourceRoot_, directory,
                                      FileFinder::Details::KindsOnly);
    // A folder of the backup that is wider than its source is narrowed first, and what a
    // copy killed while it wrote left behind goes before anything is copied there (a name
    // the source holds is the user's); where either fails, no file goes into it.
    bool ready = true;
    if (finder.opened()) {
      int32_t code =
          NarrowsTargetFolders() ? NarrowTargetFolder(target, targetRoot, finder.fd()) : 0;
      if (code == 0 && targetLevel.present())
        code = SweepTargetDirectory(targetLevel.fd(), staleBefore_, finder.fd());
      if (code != 0) {
        DirectoryUnread(code, target);
        ready = false;
      }
    }
    FileEntry entry;
    while (ready && CopyStatus == 0 && finder.next(entry)) {
      display_.pump();
      if (CopyStatus == kRunCancelled || entry.kind == EntryKind::Directory ||
          !rule.TakesPart(entry) ||
          (namedFilesOnly_ ? !tickedFiles_.contains(entry.name) : !PassesExclusions(entry.name)))
        continue;
      const TargetLevel::Presence presence = targetLevel.Find(entry.name);
      if (presence == TargetLevel::Presence::Present) {
        // A file listed by name whose name was taken since the listing.
        if (namedFilesOnly_) NameTaken(target + entry.name);
        continue;
      }
      if (presence == TargetLevel::Presence::Unknown) {
        DirectoryUnread(targetLevel.error(), target);
        break;
      }
      sourcePath_.assign(directory).append(entry.name);
      // Put in place only while the name is free: a file that appeared in the target
      // since the listing is the user's and is passed over like one listed.
      const CopyResult result =
          CopyOneFile(sourcePath_, target, false, true, targetRoot, finder.fd());
      if (result.code == 0)
        FileCopied();
      else if (result.code == kErrorFileExists)
        NameTaken(target + entry.name);
      else
        CopyFailed(FailedCopy{result, sourcePath_, target + entry.name});
    }
    // A directory that has vanished since the check has nothing left to copy; one that
    // is there but cannot be read, or whose listing broke off, still lacks its files.
    if (CopyStatus == 0 && finder.error() != 0 && finder.error() != kErrorPathNotFound)
      DirectoryUnread(finder.error(), directory);
  }
  display_.pump();
}

std::set<std::string> BackupCompletion::LackingFiles(const CompletionRow& row) const {
  std::set<std::string> lacking;
  WalkRule rule(RemoveBackslash(row.target));
  const std::string relative = AddBackslash(row.relative);
  TargetLevel targetLevel(row.targetRoot, AddBackslash(row.target) + relative);
  FileFinder finder = FileFinder::Below(AddBackslash(row.source), relative, "*.*", faAnyFile,
                                        FileFinder::Details::KindsOnly);
  for (FileEntry entry; finder.next(entry);) {
    if (entry.kind != EntryKind::Directory && rule.TakesPart(entry) &&
        PassesExclusions(entry.name) &&
        targetLevel.Find(entry.name) == TargetLevel::Presence::Missing)
      lacking.insert(entry.name);
  }
  return lacking;
}

void BackupCompletion::CopyCheckedRows() {
  const size_t rows = Rows.size();
  for (size_t i = 0; i < rows; ++i) {
    CompletionRow& row = Rows[i];
    if (!row.ticked) continue;
    row.countText = IntText(row.count) + " >>>";
    display_.setRowCountText(i, row.countText);
    display_.keepRowInView(i);
    namedFilesOnly_ = !row.files.empty();
    tickedFiles_.clear();
    for (const RowFile& file : row.files)
      if (file.ticked) tickedFiles_.insert(file.name);
    sourceRoot_ = row.sourceRoot;
    CopyMissingFiles(row.source, row.relative, row.target, row.targetRoot);
    namedFilesOnly_ = false;
    sourceRoot_.clear();
    RowDone(i);
    if (CopyStatus != 0) break;
  }
  for (size_t i = Rows.size(); i-- > 0;) {
    if (Rows[i].countText != "OK") continue;
    Rows.erase(Rows.begin() + static_cast<std::ptrdiff_t>(i));
    display_.removeRow(i);
  }
}

bool BackupCompletion::ConfirmRoots() {
  // The rows of one check share their target root; the first ticked one names it.
  const auto firstTicked =
      std::find_if(Rows.begin(), Rows.end(), [](const CompletionRow& row) { return row.ticked; });
  Refusal = firstTicked == Rows.end()
                ? RootRefusal::kNone
                : ConfirmTargetRoot(firstTicked->targetRoot, CurrentBackupRanBefore());
  return Refusal == RootRefusal::kNone;
}

void BackupCompletion::FileCopied() { ++Copied; }

void BackupCompletion::CopyFailed(const FailedCopy& copy) {
  CopyStatus = copy.result.code;
  failedCopy_ = copy;
}

void BackupCompletion::DirectoryUnread(int32_t code, const std::string& directory) {
  ErrorFileName = directory + " ";
  CopyStatus = code;
}

void BackupCompletion::RowDone(size_t row) {
  // A row at which the run stopped still lacks files: it keeps its tick and its count
  // and stays, so that "Ergänzen" can run it again.
  CompletionRow& done = Rows[row];
  done.countText = CopyStatus != 0 ? IntText(done.count) : "OK";
  display_.setRowCountText(row, done.countText);
}

void BackupCompletion::RunFinished() {
  if (CopyStatus != 0 && CopyStatus != kRunCancelled)
    Failure = failedCopy_ ? ShowCopyError(*failedCopy_) : ShowErrorCode(CopyStatus);
}

void BackupCompletion::RunSteps() {
  Refusal = RootRefusal::kNone;
  if (!ConfirmRoots()) return;
  staleBefore_ = FileStampClockNow();
  Busy = true;
  CopyStatus = 0;
  failedCopy_.reset();
  Copied = 0;
  Failure.clear();
  display_.switchToRunning();
  {
    const CopySession session;  // a target directory stays open between its copies
    CopyCheckedRows();
  }
  display_.switchToFinished();
  RunFinished();
  Busy = false;
  // The figure and "Ergänzen" follow the rows that are left.
  UpdateSelection();
}

void BackupCompletion::ManualRun() {
  // One run at a time: another would remove rows that this one still works through.
  if (Busy ||
      !AskYesNo(IntText(Selection) + " " +
                std::string(shared::ForCount(Selection, "Datei", "Dateien")) + " kopieren?"))
    return;
  RunSteps();
}

void BackupCompletion::AutomaticRun() {
  if (Busy) return;
  for (size_t i = 0; i < Rows.size(); ++i) {
    Rows[i].ticked = true;
    display_.setRowTicked(i, true);
  }
  UpdateSelection();
  RunSteps();
}

void BackupCompletion::Stop() { CopyStatus = kRunCancelled; }

}  // namespace engine
