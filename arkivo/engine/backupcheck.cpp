#include "arkivo/engine/backupcheck.h"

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
  std::string bytes = Utf8ToCp1252Replacing(line);
  for (char& c : bytes)
    if (c == '\r' || c == '\n') c = '?';
  return bytes;
}

}  // namespace

bool BackupCheck::PassesExclusions(std::string_view name) const {
  return engine::PassesExclusions(name, ExcludedExtensions, ExcludedFiles);
}

void BackupCheck::Cancel() { CheckCancel = kRunCancelled; }

void BackupCheck::RunCount() {
  Report = CheckReport();
  display_.switchToRunning();
  CountSources();
  Report.lines.insert(Report.lines.end(),
                      {"Dateizählung \"" + display_.definitionName() + "\" " + ReportMoment(Now()),
                       std::string(), "Anzahl der fehlenden Dateien:", std::string()});
  MissingTotal = 0;
  CountMissing();
  Report.lines.push_back("Summe: " + IntText(MissingTotal));
  if (CheckCancel == kRunCancelled) {
    display_.setDirectoryText(kCancelText);
    Report.lines[1] = std::string(kCancelText) + ". Die Angaben sind unvollständig.";
  } else {
    display_.setDirectoryText("Fertig!");
  }
  display_.switchToFinished();
}

void BackupCheck::CountSources() {
  SourceTotal = 0;
  CheckCancel = 0;
  anyUnreadable_ = false;
  for (int row = 1; row <= display_.rowCount(); ++row) {
    const std::string source = display_.sourceDirectory(row);
    if (DirectoryExists(source)) {
      display_.setDirectoryText(source);
      walkRule_.emplace(display_.targetDirectory(row));
      SourceTotal += CountSourceFiles(source);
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
  for (int row = 1; row <= display_.rowCount(); ++row) {
    RowConsidered = 0;
    RowFound = 0;
    rowUnreadable_ = false;
    const std::string source = display_.sourceDirectory(row);
    if (!DirectoryExists(source)) continue;
    display_.setDirectoryText(source);
    const std::string target = display_.targetDirectory(row);
    walkRule_.emplace(target);
    CompareDirectory(source, target, std::string(), CheckCancel);
    if (CheckCancel == kRunCancelled) return;
    ToCopyTotal += RowConsidered;
    FoundTotal += RowFound;
    anyUnreadable_ = anyUnreadable_ || rowUnreadable_;
    display_.setCopyTotals(ToCopyTotal, FoundTotal);
    const int32_t missing = ToCopyTotal - FoundTotal;
    display_.setMissingFigure(missing, missing == 0 && !anyUnreadable_);
    // A row with a directory that could not be read is not a clean count.
    display_.setRowResult(row, (rowUnreadable_ ? "?? " : "") + IntText(RowConsidered - RowFound));
  }
}

int32_t BackupCheck::CompareDirectory(const std::string& sourceDirectory,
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
  {
    // Presence is tested without following a link below the target root.
    TargetLevel targetLevel(walkRule_->TargetRoot(), target + relative);
    FileFinder finder(directory, "*.*", faAnyFile, FileFinder::Details::KindsOnly);
    const bool unreadable = !finder.opened() && cancel != kRunCancelled;
    FileEntry entry;
    while (cancel != kRunCancelled && finder.next(entry)) {
      display_.pump();
      if (cancel == kRunCancelled || !walkRule_->TakesPart(entry)) continue;
      if (entry.kind == EntryKind::Directory) {
        CompareDirectory(source, target, relative + entry.name, cancel);
      } else if (PassesExclusions(entry.name)) {
        ++RowConsidered;
        ++considered;
        if (targetLevel.HoldsFile(entry.name)) {
          ++RowFound;
          ++found;
        }
      }
    }
    if (found < considered) {
      Report.lines.push_back(IntText(considered - found) + "*" + source + "*" + relative + "*" +
                             target);
      Report.missing.push_back(
          {considered - found, source, relative, target, walkRule_->TargetRoot()});
      MissingTotal += considered - found;
    }
    if (unreadable) {
      // Its files were not counted: the report and the row say so rather than show a
      // directory that may lack files as complete.
      Report.lines.push_back("Das Verzeichnis " + directory +
                             " konnte nicht gelesen werden. Seine Dateien wurden nicht gezählt.");
      rowUnreadable_ = true;
    }
  }
  display_.pump();
  return 0;
}

int32_t BackupCheck::CountSourceFiles(const std::string& directory) {
  const std::string folder = AddBackslash(directory);
  int32_t count = 0;
  FileFinder finder(folder, "*.*", faAnyFile, FileFinder::Details::KindsOnly);
  FileEntry entry;
  while (finder.next(entry)) {
    if (!walkRule_->TakesPart(entry)) continue;
    count += entry.kind == EntryKind::Directory ? CountSourceFiles(folder + entry.name) : 1;
  }
  return count;
}

void BackupCheck::SaveCountFile() const {
  std::string bytes;
  for (const std::string& line : Report.lines) bytes.append(CountFileLine(line)).append("\r\n");
  const std::string path = DataDir() + Backups->GetCountName(CurrentBackup);
  if (const int code = WriteFileAtomic(path, bytes))
    ShowInfo("Die Zähldatei " + path + " konnte nicht geschrieben werden (Fehlercode " +
                 IntText(code) + ").",
             true);
}

}  // namespace engine
