/*
 * Counts the files a backup still lacks at its target or, for a restore, those missing at their
 * place. RunCount first lets CountSources total the source files of a backup, or list the notes of
 * a restore, then CountMissing compares the trees level by level and fills Report. The walks share
 * walkRule_, which has to be set for the row or part beforehand. Figures gather per row in
 * RowConsidered and RowFound, and FinishRow adds them to the totals. A cancel ends the comparison
 * early and marks the report as incomplete.
 */
#include "arkivo/engine/backupcheck.h"

#include <algorithm>
#include <unordered_set>

#include "arkivo/engine/backuprun.h"
#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/encoding.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/targetlevel.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"

namespace engine {

using namespace platform;

namespace {

constexpr int32_t kShownDirectoryLength = 50;
constexpr char kCancelText[] = "Der Zählvorgang wurde abgebrochen";

// The count file's form of one line: code page 1252, and no line break inside it.
std::string CountFileLine(const std::string& line) {
  // File names may contain line breaks; as "?" they keep one report line on one line of the file.
  std::string bytes = Utf8ToCp1252Replacing(line);
  for (char& c : bytes)
    if (c == '\r' || c == '\n') c = '?';
  return bytes;
}

}  // namespace

FileFinder FindBelowRoot(const std::string& root, const std::string& directory,
                         FileFinder::Details details) {
  // Below a root the listing is opened from the root downwards with the rest of the path. A
  // directory that does not begin with the root as AddBackslash returns it leaves an empty rest,
  // which means the root itself.
  if (root.empty()) return FileFinder(directory, "*.*", faAnyFile, details);
  const std::string base = AddBackslash(root);
  return FileFinder::Below(root, directory.starts_with(base) ? directory.substr(base.size()) : "",
                           "*.*", faAnyFile, details);
}

bool BackupCheck::PassesExclusions(std::string_view name) const {
  return engine::PassesExclusions(name, ExcludedExtensions, ExcludedFiles);
}

// Only sets the flag. CompareLevel holds a reference to it and stops at its next check, so the
// count ends a little later.
void BackupCheck::Cancel() { CheckCancel = kRunCancelled; }

void BackupCheck::RunCount() {
  Report = CheckReport();
  display_.switchToRunning();
  // Has to run before CountMissing, because it also resets CheckCancel and anyUnreadable_. What it
  // reports stands ahead of the head lines.
  CountSources();
  const std::string moment = "\"" + display_.definitionName() + "\" " + ReportMoment(Now());
  Report.lines.insert(
      Report.lines.end(),
      {(Restoring() ? "Wiederherstellung " : "Dateizählung ") + moment, std::string(),
       Restoring() ? "Anzahl der in der Quelle fehlenden Dateien:"
                   : "Anzahl der fehlenden Dateien:",
       std::string()});
  MissingTotal = 0;
  CountMissing();
  Report.lines.push_back("Summe: " + IntText(MissingTotal));
  if (CheckCancel == kRunCancelled) {
    display_.setDirectoryText(kCancelText);
    // A restore's notes stay: its cancel note takes the place of the blank line after
    // the head.
    Report.lines[Restoring() ? 2 * Notes.size() + 1 : 1] =
        std::string(kCancelText) + ". Die Angaben sind unvollständig.";
  } else {
    display_.setDirectoryText("Fertig!");
  }
  display_.switchToFinished();
}

void BackupCheck::CountSources() {
  SourceTotal = 0;
  CheckCancel = 0;
  anyUnreadable_ = false;
  if (Restoring()) {
    for (const std::string& note : Notes) Report.lines.insert(Report.lines.end(), {{}, note});
    return;
  }
  for (int row = 1; row <= display_.rowCount(); ++row) {
    const std::string source = display_.sourceDirectory(row);
    // The source directory the user chose may be a link to one; one that cannot be
    // looked at is not taken for missing: the compare pass reports it as not read.
    if (!FolderMissing(source)) {
      display_.setDirectoryText(source);
      // Renewed for each row, since CountSourceFiles reads the rule without checking that it is
      // set.
      walkRule_.emplace(display_.targetDirectory(row));
      FileFinder listing(source, "*.*", faAnyFile, FileFinder::Details::KindsOnly);
      SourceTotal += CountSourceFiles(listing);
      display_.setSourceTotal(SourceTotal);
      display_.setDirectoryText(display_.targetDirectory(row));
    } else {
      display_.setRowResult(row, "Nicht gefunden");
      Report.lines.push_back(std::string());
      Report.lines.push_back("Das Startverzeichnis " + source +
                             " existiert nicht. Es konnten keine Dateien aus diesem "
                             "Verzeichnis kopiert werden.");
    }
  }
}

void BackupCheck::CountMissing() {
  ToCopyTotal = 0;
  FoundTotal = 0;
  if (Restoring()) {
    CountPartsMissing();
    return;
  }
  for (int row = 1; row <= display_.rowCount(); ++row) {
    RowConsidered = 0;
    RowFound = 0;
    rowUnreadable_ = false;
    const std::string source = display_.sourceDirectory(row);
    // CountSources makes the same test and reports the folder; skipping FinishRow here keeps its
    // "Nicht gefunden" in the row.
    if (FolderMissing(source)) continue;
    display_.setDirectoryText(source);
    const std::string target = display_.targetDirectory(row);
    walkRule_.emplace(target);
    CompareDirectory(source, target, std::string(), CheckCancel);
    // The row broken off is not finished, so its figures stay out of the totals; report lines and
    // MissingTotal keep what was gathered up to then.
    if (CheckCancel == kRunCancelled) return;
    FinishRow(row);
  }
}

// Compares the parts of a restore one after another. Parts of the same row must lie next to each
// other: for rows 1, 1, 2 the counters are reset at the first and third part, and FinishRow runs
// after the second and third.
void BackupCheck::CountPartsMissing() {
  for (size_t i = 0; i < Parts.size(); ++i) {
    part_ = &Parts[i];
    if (i == 0 || part_->row != Parts[i - 1].row) {
      RowConsidered = 0;
      RowFound = 0;
      rowUnreadable_ = false;
    }
    display_.setDirectoryText(part_->backup + part_->relative);
    walkRule_.emplace(WalkRule::ForRestore(part_->root, part_->passedOver));
    CompareDirectory(part_->backup, part_->place, part_->relative, CheckCancel);
    // Leaves the loop instead of the method, so that part_ is cleared below; CompareLevel takes a
    // set part_ as the sign of a restore.
    if (CheckCancel == kRunCancelled) break;
    if (i + 1 == Parts.size() || Parts[i + 1].row != part_->row) FinishRow(part_->row);
  }
  part_ = nullptr;
}

void BackupCheck::FinishRow(int row) {
  ToCopyTotal += RowConsidered;
  FoundTotal += RowFound;
  anyUnreadable_ = anyUnreadable_ || rowUnreadable_;
  display_.setCopyTotals(ToCopyTotal, FoundTotal);
  // The totals run over all rows so far, while the row's own result uses its own counters. After
  // rows with 10 considered and 8 found, then 5 and 5, the missing figure is still 2 and the
  // second row shows 0.
  const int32_t missing = ToCopyTotal - FoundTotal;
  display_.setMissingFigure(missing, missing == 0 && !anyUnreadable_);
  // A row with a directory that could not be read is not a clean count.
  display_.setRowResult(row, (rowUnreadable_ ? "?? " : "") + IntText(RowConsidered - RowFound));
}

int32_t BackupCheck::CompareDirectory(const std::string& sourceDirectory,
                                      const std::string& targetDirectory,
                                      const std::string& relativeDirectory, int32_t& cancel) {
  // Presence is tested without following a link below the target root.
  TargetLevel mirror(walkRule_->TargetRoot(),
                     AddBackslash(targetDirectory) + AddBackslash(relativeDirectory));
  CompareLevel(nullptr, std::string(), mirror, sourceDirectory, targetDirectory, relativeDirectory,
               cancel);
  // Always 0; the outcome lies in the row counters and in Report.
  return 0;
}

// Compares one directory level and calls itself for each directory below. `parent` is null at the
// top; further down the source listing and the target level are both opened from the level above,
// so the two sides descend together. `considered` and `found` belong to this level, the row
// counters to the whole row. As a level writes its line after its loop, the lines of deeper levels
// come first.
void BackupCheck::CompareLevel(const FileFinder* parent, const std::string& name,
                               TargetLevel& mirror, const std::string& sourceDirectory,
                               const std::string& targetDirectory,
                               const std::string& relativeDirectory, int32_t& cancel) {
  display_.pump();
  int32_t considered = 0;
  int32_t found = 0;
  const std::string source = AddBackslash(sourceDirectory);
  const std::string target = AddBackslash(targetDirectory);
  const std::string relative = AddBackslash(relativeDirectory);
  const std::string directory = source + relative;
  display_.setDirectoryText(ShortenText(directory, kShownDirectoryLength));
  // A restore of named files takes just these, and nothing below their folder.
  const bool namedOnly = part_ && !parent && !part_->names.empty();
  const std::unordered_set<std::string> named =
      namedOnly ? std::unordered_set<std::string>(part_->names.begin(), part_->names.end())
                : std::unordered_set<std::string>();
  std::vector<std::string> missingNames;
  {
    constexpr FileFinder::Details kNames = FileFinder::Details::KindsOnly;
    FileFinder finder = parent
                            ? FileFinder(*parent, name, "*.*", faAnyFile, kNames)
                            : FindBelowRoot(part_ ? part_->backupRoot : source, directory, kNames);
    FileEntry entry;
    while (cancel != kRunCancelled && finder.next(entry)) {
      display_.pump();
      // pump can let a cancel through, so the flag is looked at again before the entry is used.
      if (cancel == kRunCancelled || !walkRule_->TakesPart(entry)) continue;
      if (entry.kind == EntryKind::Directory) {
        if (namedOnly) continue;
        TargetLevel below(mirror, entry.name);
        CompareLevel(&finder, entry.name, below, source, target, relative + entry.name, cancel);
      } else if (namedOnly ? named.contains(entry.name) : PassesExclusions(entry.name)) {
        const TargetLevel::Presence presence = mirror.Find(entry.name);
        if (presence == TargetLevel::Presence::Unknown) continue;  // reported below
        ++RowConsidered;
        ++considered;
        if (presence == TargetLevel::Presence::Present) {
          ++RowFound;
          ++found;
          if (ListTaken && part_) Report.taken.push_back(target + relative + entry.name);
        } else if (part_) {
          missingNames.push_back(entry.name);
        }
      }
    }
    const bool sourceUnread = finder.error() != 0 && cancel != kRunCancelled;
    if (sourceUnread) {
      // A listing that broke off counts nothing of its level, so that no line shows a
      // part of it as all that is missing.
      RowConsidered -= considered;
      RowFound -= found;
      considered = found = 0;
    }
    if (found < considered) {
      // Sorted so that the order does not depend on how the directory is listed.
      std::sort(missingNames.begin(), missingNames.end());
      // With 7 considered and 4 found the line begins with "3*". The entry below holds the same
      // figures in separate fields.
      Report.lines.push_back(IntText(considered - found) + "*" + source + "*" + relative + "*" +
                             target);
      Report.missing.push_back({considered - found, source, relative, target,
                                walkRule_->TargetRoot(), part_ ? part_->backupRoot : std::string(),
                                std::move(missingNames)});
      MissingTotal += considered - found;
    }
    if (sourceUnread) ReportUnread(directory);
    // A level of the target that could not be read leaves its files neither present nor
    // missing; a level below it leaves the telling to it.
    if (mirror.error() != 0 && !mirror.errorIsInherited() && cancel != kRunCancelled)
      ReportUnread(target + relative);
  }
  display_.pump();
}

void BackupCheck::ReportUnread(const std::string& directory) {
  // The report and the row say so rather than show a directory that may lack files
  // as complete.
  Report.lines.push_back("Das Verzeichnis " + directory +
                         " konnte nicht gelesen werden. Seine Dateien wurden nicht gezählt.");
  rowUnreadable_ = true;
}

// Counts all files that take part in the walk, without the exclusions CompareLevel applies, so
// SourceTotal can be higher than ToCopyTotal.
int32_t BackupCheck::CountSourceFiles(FileFinder& listing) {
  int32_t count = 0;
  FileEntry entry;
  while (listing.next(entry)) {
    if (!walkRule_->TakesPart(entry)) continue;
    if (entry.kind != EntryKind::Directory) {
      ++count;
      continue;
    }
    FileFinder below(listing, entry.name, "*.*", faAnyFile, FileFinder::Details::KindsOnly);
    count += CountSourceFiles(below);
  }
  return count;
}

void BackupCheck::SaveCountFile() const {
  std::string bytes;
  // The content is put together in full before the atomic write, so a failed write does not leave
  // half a list under this name.
  for (const std::string& line : Report.lines) bytes.append(CountFileLine(line)).append("\r\n");
  const std::string path = DataDir() + Backups->GetCountName(CurrentBackup);
  // A failure is shown to the user and not returned; Report stays unchanged either way.
  if (const int code = WriteFileAtomic(path, bytes))
    ShowInfo("Die Zähldatei " + path + " konnte nicht geschrieben werden (Fehlercode " +
                 IntText(code) + ").",
             true);
}

}  // namespace engine
