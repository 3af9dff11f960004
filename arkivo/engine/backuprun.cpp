#include "arkivo/engine/backuprun.h"

#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "arkivo/engine/copyerrors.h"
#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/filetime.h"
#include "shared/platform/targetdirectory.h"
#include "shared/platform/tempname.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"

namespace engine {

using namespace platform;
using namespace shared;

namespace {

// Counts below this are shown for every file, above it for every such step.
constexpr int32_t kCountStep = 50;

}  // namespace

std::string CopiedCountText(int32_t total) {
  return IntText(total) + "\r" + std::string(ForCount(total, "Datei", "Dateien")) + "\rkopiert.";
}

bool IsStopCode(int32_t runStatus) {
  return runStatus == kRunCancelled || runStatus == kErrorDiskFull || runStatus == kErrorDirectory;
}

bool PassesExclusions(std::string_view name, std::string_view excludedExtensions,
                      std::string_view excludedFiles) {
  if (!excludedExtensions.empty()) {
    // A dot at the very end starts no extension (no name on the original platform
    // could end with one).
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot + 1 < name.size() &&
        excludedExtensions.find(AnsiUpperCase(name.substr(dot))) != std::string_view::npos)
      return false;
  }
  return excludedFiles.empty() || excludedFiles.find(AnsiUpperCase(name)) == std::string_view::npos;
}

RootRefusal ConfirmTargetRoot(const std::string& root, bool backedUpBefore) {
  // The target the user entered may be a link to a directory; one that cannot be looked
  // at is not taken for missing: its copies tell why they fail.
  if (FolderMissing(root)) {
    if (AskYesNo("Das Zielverzeichnis " + root + " existiert nicht.\r" +
                 "Soll es neu angelegt werden?"))
      return RootRefusal::kNone;
    ShowInfo("Es wurde keine Datei kopiert!", true);
    return RootRefusal::kMissing;
  }
  if (backedUpBefore && IsBareFolder(root)) {
    if (AskYesNo("Das Zielverzeichnis " + root +
                 " ist leer, obwohl schon dorthin gesichert wurde. Vermutlich ist der "
                 "Datenträger nicht eingehängt.\rSollen die Dateien trotzdem dorthin kopiert "
                 "werden?"))
      return RootRefusal::kNone;
    ShowInfo("Es wurde keine Datei kopiert!", true);
    return RootRefusal::kNotMounted;
  }
  return RootRefusal::kNone;
}

bool CurrentBackupRanBefore() {
  tBackup record;
  return Backups && Backups->GetBackup(CurrentBackup, record) && record.LastDate != 0.0;
}

int64_t BackupCutOff(double lastDate, double lastTime) {
  if (lastDate == 0.0) return kNeverBackedUp;
  const int64_t last = DateValueToInstant(std::floor(lastDate) + (lastTime - std::floor(lastTime)));
  return last < kNeverBackedUp + kCutOffMargin ? kNeverBackedUp : last - kCutOffMargin;
}

bool BackupRun::IsChanged(const FileEntry& entry) const {
  return CutOff <= entry.writeTimeNs || CutOff <= entry.changeTimeNs;
}

bool BackupRun::IsMovedIn(const FileEntry& directory) const {
  return directory.writeTimeNs < CutOff && CutOff <= directory.changeTimeNs;
}

bool BackupRun::HasArrived(const FileEntry& directory) const {
  return !FullBackup && (directory.error != 0 || IsMovedIn(directory));
}

bool BackupRun::NeedsCopy(const FileEntry& file, const TakenNames& taken, TargetLevel& mirror,
                          bool directoryFlag, bool wholeTree) const {
  if (directoryFlag || wholeTree || IsChanged(file)) return true;
  if (taken.complete()) return !taken.Contains(file.name);
  // Not listed whole: asked by name. A name that the target cannot tell about is copied:
  // the copy tells why it fails.
  return mirror.Find(file.name) != TargetLevel::Presence::Present;
}

bool BackupRun::PassesExclusions(std::string_view name) const {
  return engine::PassesExclusions(name, ExcludedExtensions, ExcludedFiles);
}

void BackupRun::AddCancelNote() {
  RunMessages.push_back("Der Kopiervorgang wurde durch den Benutzer abgebrochen.");
}

void BackupRun::ReportCopyError(const CopyResult& result, const std::string& source,
                                const std::string& targetDirectory) {
  if (result.code == kRunCancelled) {
    AddCancelNote();
    return;
  }
  for (std::string& line :
       CopyErrorLines({result, source, AddBackslash(targetDirectory) + NamePart(source)}))
    RunMessages.push_back(std::move(line));
}

void BackupRun::ShowCount() { display_.setCountText(CopiedCountText(TotalCopied)); }

void BackupRun::ReportUnreadDirectory(const std::string& directory, const FileFinder& finder) {
  const std::string code = " (Fehlercode " + IntText(finder.error()) + ").";
  // Not silently passed over: the report and the row show that files are missing.
  if (finder.opened())
    RunMessages.push_back("Das Verzeichnis " + directory +
                          " konnte nicht vollständig gelesen werden" + code +
                          " Es konnten nicht alle Dateien aus diesem Verzeichnis kopiert werden.");
  else
    RunMessages.push_back("Das Verzeichnis " + directory + " konnte nicht gelesen werden" + code +
                          " Es konnten keine Dateien aus diesem Verzeichnis kopiert werden.");
  RowMark = "?? ";
}

bool BackupRun::NarrowsTargetFolder(const std::string& targetDirectory, const FileFinder& finder) {
  if (!finder.opened()) return true;  // reported as unread
  const int32_t code = NarrowTargetFolder(targetDirectory, walkRule_->TargetRoot(), finder.fd());
  if (code == 0) return true;
  RunMessages.push_back("Das Verzeichnis " + targetDirectory +
                        " ist weiter geöffnet als sein Quellverzeichnis und konnte nicht "
                        "eingeschränkt werden (Fehlercode " +
                        IntText(code) + "). Es wurden keine Dateien hineinkopiert.");
  RowMark = "?? ";
  return false;
}

void BackupRun::ReportUnexaminedFile(const std::string& path, int32_t code) {
  RunMessages.push_back("Die Datei " + path + " konnte nicht gelesen werden (Fehlercode " +
                        IntText(code) + "). Sie wurde nicht kopiert.");
  RowMark = "?? ";
}

void BackupRun::CopyFileEntry(int sourceDirectoryFd, const std::string& sourceDirectory,
                              const std::string& targetDirectory, const std::string& name) {
  // Per-file texts reuse their buffers.
  std::string& source = sourcePath_;
  source.assign(sourceDirectory).append(name);
  currentFileText_.assign("Kopiere ").append(source);
  display_.setCurrentFileText(currentFileText_);
  try {
    const std::string& root = walkRule_->TargetRoot();
    const CopyResult result =
        CopyOneFile(source, targetDirectory, true, true, root, sourceDirectoryFd);
    RunStatus = result.code;
    if (RunStatus != 0) {
      ReportCopyError(result, source, targetDirectory);
      RowMark = "?? ";
      return;
    }
    if (writtenRoots_.empty() || writtenRoots_.back() != root) writtenRoots_.push_back(root);
    ++TotalCopied;
    ++RowCopied;
    if (TotalCopied < kCountStep || TotalCopied % kCountStep == 0) {
      ShowCount();
      display_.setResultCell(CurrentRow, "<<< " + IntText(RowCopied));
    }
  } catch (const std::exception& failure) {
    RunStatus = kRunUnexpectedFailure;
    // A later success must not store the new time over a file that may be missing.
    RunMessages.push_back("Beim Kopieren von " + source +
                          " ist ein unerwarteter Fehler aufgetreten: " + failure.what());
    RowMark = "?? ";
  }
}

void BackupRun::CopyTree(const std::string& sourceRoot, const std::string& targetRoot,
                         const std::string& relativePath, bool directoryFlag) {
  // The target directory is reached as the copies reach it: below the row's target root
  // without following a link.
  TargetLevel mirror(walkRule_->TargetRoot(), AddBackslash(targetRoot) + relativePath);
  CopyLevel(nullptr, std::string(), mirror, sourceRoot, targetRoot, relativePath, directoryFlag,
            false);
}

void BackupRun::SweepTarget(TargetLevel& mirror, const FileFinder& source,
                            const std::string& targetDirectory, TakenNames* taken) {
  // Nothing there yet, nothing left over; without the source's names a file of the
  // user's could not be told from ours.
  if (!mirror.present() || !source.opened()) return;
  const int32_t code = SweepTargetDirectory(mirror.fd(), staleBefore_, source.fd(), taken);
  if (code == 0) return;
  RunMessages.push_back("Im Zielverzeichnis " + targetDirectory +
                        " konnten alte Zwischendateien nicht entfernt werden (Fehlercode " +
                        IntText(code) + ").");
  RowMark = "?? ";
}

void BackupRun::CopyLevel(const FileFinder* parent, const std::string& name, TargetLevel& mirror,
                          const std::string& sourceRoot, const std::string& targetRoot,
                          const std::string& relativePath, bool directoryFlag, bool wholeTree) {
  display_.pump();
  const std::string source = AddBackslash(sourceRoot);
  const std::string target = AddBackslash(targetRoot);
  const std::string relative = AddBackslash(relativePath);
  const std::string sourceDirectory = source + relative;
  const std::string targetDirectory = target + relative;
  {
    FileFinder finder = parent ? FileFinder(*parent, name, "*.*", faAnyFile)
                               : FileFinder::Below(source, relative, "*.*", faAnyFile);
    const bool filesMayGo = NarrowsTargetFolder(targetDirectory, finder);
    // One listing of the target directory removes what a killed copy left there and
    // tells a supplementary run which files the backup holds.
    TakenNames taken;
    if (!IsStopCode(RunStatus))
      SweepTarget(mirror, finder, targetDirectory, FullBackup ? nullptr : &taken);
    FileEntry entry;
    while (!IsStopCode(RunStatus) && finder.next(entry)) {
      display_.pump();
      if (IsStopCode(RunStatus) || !walkRule_->TakesPart(entry)) continue;
      if (entry.kind == EntryKind::Directory) {
        // Each directory decides by its own time stamp; the flag is not inherited.
        const bool flag = display_.checkDirDate() && IsChanged(entry);
        TargetLevel below(mirror, entry.name);
        CopyLevel(&finder, entry.name, below, source, target, relative + entry.name, flag,
                  wholeTree || HasArrived(entry));
      } else if (!filesMayGo) {
        // No file goes into a folder wider than its source (reported).
      } else if (entry.error != 0) {
        // Its time is unknown: never taken for unchanged.
        if (PassesExclusions(entry.name))
          ReportUnexaminedFile(sourceDirectory + entry.name, entry.error);
      } else if ((FullBackup || NeedsCopy(entry, taken, mirror, directoryFlag, wholeTree)) &&
                 PassesExclusions(entry.name)) {
        CopyFileEntry(finder.fd(), sourceDirectory, targetDirectory, entry.name);
      }
    }
    if (finder.error() != 0 && !IsStopCode(RunStatus))
      ReportUnreadDirectory(sourceDirectory, finder);
  }
  ShowCount();
  display_.pump();
}

void BackupRun::CopyRows() {
  for (int row = 1; row <= display_.rowCount(); ++row) {
    display_.setResultCell(row, "<<<");
    RowCopied = 0;
    CurrentRow = row;
    RowMark = "OK ";
    const std::string source = display_.sourceDirectory(row);
    const std::string target = display_.targetDirectory(row);
    walkRule_.emplace(target);
    // The source directory the user chose may be a link to one; one that cannot be
    // looked at is not taken for missing: its walk reports why it cannot be read.
    if (!FolderMissing(source)) {
      CopyTree(source, target, std::string(), false);
      if (RunStatus == kRunCancelled) return;
    } else {
      RunMessages.push_back(std::string());
      RunMessages.push_back("Das Startverzeichnis " + source +
                            " existiert nicht. Es konnten keine Dateien aus diesem "
                            "Verzeichnis kopiert werden.");
    }
    display_.setResultCell(CurrentRow, RowMark + IntText(RowCopied));
  }
}

void BackupRun::EndSteps() {
  struct ReleaseMessages {
    std::vector<std::string>& messages;
    ~ReleaseMessages() { std::vector<std::string>().swap(messages); }
  } release{RunMessages};

  if (RunStatus == kRunCancelled) AddCancelNote();
  // "Done" means on disk: the copies are flushed before the new time may be stored.
  if (RunStatus == 0 && RunMessages.empty()) FlushTargets();
  // A run that missed a file (a failed copy, a missing source directory, rows left by a
  // failure, a failed flush) keeps the old last-backup time, so the next supplementary
  // run still picks up what was missed. A run without rows examined nothing.
  const bool complete = RunMessages.empty() && display_.rowCount() > 0;
  display_.switchToFinished();
  if (WriteRunReport()) display_.switchOffQuitOption();
  switch (RunStatus) {
    case 0:
      // The moment the run began: a file saved while it ran is not older than the
      // next run's cut-off.
      if (complete)
        Backups->SetBackupTime(CurrentBackup, std::floor(startedAt_),
                               startedAt_ - std::floor(startedAt_));
      break;
    case kRunUnexpectedFailure:
      ShowInfo("Der Kopiervorgang wurde abgebrochen. Vermutlich ist der Datenträger voll.", true);
      break;
    case kRunCancelled:
      ShowInfo("Der Kopiervorgang wurde abgebrochen.", false);
      break;
    default:
      break;
  }
}

void BackupRun::DistrustCutOffAfterNow() {
  CutOffNote.clear();
  if (FullBackup || CutOff <= NowInstant()) return;
  // Files changed until the clock passes that moment would look unchanged.
  FullBackup = true;
  CutOffNote = "Die letzte Sicherung ist auf den " + Backups->GetLastDateText(CurrentBackup) +
               " um " + Backups->GetLastTimeText(CurrentBackup) +
               " Uhr datiert, also später als jetzt; vermutlich ging die Uhr vor. Damit keine "
               "geänderte Datei übergangen wird, werden alle Dateien kopiert.";
  ShowInfo(CutOffNote, false);
}

void BackupRun::FlushTargets() {
  std::string failed;
  if (const int32_t code = FlushFileSystems(writtenRoots_, failed)) {
    RunMessages.push_back("Die kopierten Dateien konnten nicht vollständig auf den Datenträger " +
                          failed + " geschrieben werden (Fehlercode " + IntText(code) + ").");
  }
}

// The target question; the run itself, whose end steps follow however the row loop
// ended; the quit option after a normal end.
void BackupRun::RunSteps() {
  Refusal = RootRefusal::kNone;
  if (display_.rowCount() > 0)
    Refusal =
        ConfirmTargetRoot(TargetRootOf(display_.targetDirectory(1)), CurrentBackupRanBefore());
  if (Refusal != RootRefusal::kNone) return;
  // Every copy this run makes or names is changed from here on.
  staleBefore_ = FileStampClockNow();
  startedAt_ = Now();
  DistrustCutOffAfterNow();
  display_.switchToRunning();
  TotalCopied = 0;
  RunStatus = 0;
  RunMessages.clear();
  writtenRoots_.clear();
  const CopySession session;  // target directories stay open between the run's copies

  std::exception_ptr failure;
  try {
    CopyRows();
  } catch (...) {
    failure = std::current_exception();
    RunMessages.push_back(
        "Der Kopiervorgang wurde durch einen unerwarteten Fehler vorzeitig beendet.");
  }
  EndSteps();
  if (failure) std::rethrow_exception(failure);
  if (display_.quitOptionOn()) display_.closeSoThatProgramEnds();
}

void BackupRun::RunBackup() {
  try {
    RunSteps();
  } catch (const RunFailure& failure) {
    ShowInfo(failure.what(), true);
  } catch (const std::exception& failure) {
    ShowInfo(std::string("Unerwarteter Fehler: ") + failure.what(), true);
  }
}

}  // namespace engine
