// The backup check: compares each source directory of a definition with the directory
// that holds its copy, counts by name the source files that have no counterpart there,
// and writes the check report. It runs inside the check dialog, which it shows its
// progress through. The other way round it finds what a restore brings back: the files
// of parts of a backup that their places lack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arkivo/engine/checkdisplay.h"
#include "arkivo/engine/walkrule.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/targetlevel.h"

namespace engine {

// One directory that lacks files: the fields of its report line, kept whole, since a
// name may hold "*", the line's field separator.
struct MissingFiles {
  int32_t count = 0;
  std::string source;    // the row's source directory, with a trailing "/"
  std::string relative;  // the directory below it, each level followed by "/"; empty for itself
  std::string target;    // the row's target directory, with a trailing "/"
  // Not in the text line: the target the user entered, which the copies may not leave.
  std::string targetRoot;
  // The root the walk of source opens its levels from without following a link below
  // it; empty: source itself (a check's source directory, which may be a link). A
  // restore walks a backup, below the target the user entered.
  std::string sourceRoot = {};
  // A restore: the names of the missing files, sorted.
  std::vector<std::string> names = {};

  bool operator==(const MissingFiles&) const = default;
};

// The check report: its lines, as the count file holds them, and the fields of each
// of its missing-files lines in the same order, which is what the completion works on.
struct CheckReport {
  std::vector<std::string> lines;
  std::vector<MissingFiles> missing;
  // A restore that lists taken names: the paths at the places that have a name of the
  // backup already.
  std::vector<std::string> taken;
};

// Which way a check looks.
enum class CheckDirection : uint8_t {
  kBackup,   // the files of the rows' source directories that the backup lacks
  kRestore,  // the files of the parts of a backup (RestorePart) that their places lack
};

// A part of a backup that a check in the restore direction compares with its place:
// the folder backup + relative with every folder below it, or only the named files of
// that folder; its files belong to place + relative.
struct RestorePart {
  int row = 0;  // the row (from 1) whose result it counts to; a row's parts follow each other
  std::string backupRoot;  // the target the user entered; below it no link is followed
  std::string backup;      // a folder at or below backupRoot, with a trailing "/"
  std::string relative;    // empty, or each level followed by "/"
  std::string place;       // at or below root, with a trailing "/"
  // Where the copies go and may not leave: a source directory (followed when it is a
  // link) or a folder the user picked.
  std::string root;
  // Only these files of the folder, whatever the exclusions say; empty: the whole folder.
  std::vector<std::string> names;
  // Folders that belong to other rows (real directories only), never descended into.
  std::vector<std::string> passedOver;
};

// The directory at or below root: the root opened as given (it may pass links), every
// level below it from its parent without following a link. An empty root: the
// directory itself as given.
platform::FileFinder FindBelowRoot(const std::string& root, const std::string& directory,
                                   platform::FileFinder::Details details);

class BackupCheck {
 public:
  explicit BackupCheck(CheckDisplay& display) : display_(display) {}

  // Inputs, set by the dialog before RunCount: the upper-case texts of the
  // definition's extension and exclusion lists, each line followed by CR LF.
  std::string ExcludedExtensions;
  std::string ExcludedFiles;
  // The restore direction compares Parts in place of the rows; Notes come first in its
  // report, each after a blank line, as the lines of missing source directories do in a
  // check. With ListTaken the names its places hold already go to Report.taken.
  CheckDirection Direction = CheckDirection::kBackup;
  std::vector<RestorePart> Parts;
  std::vector<std::string> Notes;
  bool ListTaken = false;

  // State of one check, kept until the next.
  CheckReport Report;
  int32_t CheckCancel = 0;
  int32_t SourceTotal = 0;
  int32_t ToCopyTotal = 0;
  int32_t FoundTotal = 0;
  int32_t MissingTotal = 0;
  int32_t RowConsidered = 0;
  int32_t RowFound = 0;

  // The whole check: a fresh report, the source pass, the compare pass, the final
  // state of the dialog. The restore direction has no source pass (the compare pass
  // counts the backup's files) and reports its rows' results as a check does.
  void RunCount();
  void CountSources();
  void CountMissing();
  // Compares one directory level and its subdirectories; always 0. The source's levels
  // are opened from their parents without following a link, and so are the target's
  // below its root. A level of either that cannot be read is reported and counts
  // nothing as missing.
  int32_t CompareDirectory(const std::string& source, const std::string& target,
                           const std::string& relative, int32_t& cancel);
  bool PassesExclusions(std::string_view name) const;
  // "Abbrechen": the check stops at its next message pass.
  void Cancel();

  // Saves the report's lines as the count file of the definition CurrentBackup, in
  // code page 1252 (a character it cannot hold becomes "?") with CR LF, replacing the
  // file atomically. A failure is shown in a box.
  void SaveCountFile() const;

 private:
  // Files below the listed directory that take part in the walk, excluded ones included.
  int32_t CountSourceFiles(platform::FileFinder& listing);
  // One level of the compare pass: relative below the source, opened from the parent's
  // listing by its name (without a parent: below the source by its path), and its
  // mirror in the target.
  void CompareLevel(const platform::FileFinder* parent, const std::string& name,
                    platform::TargetLevel& mirror, const std::string& source,
                    const std::string& target, const std::string& relative, int32_t& cancel);
  // The line for a directory whose files were not counted.
  void ReportUnread(const std::string& directory);
  // The restore direction's compare pass.
  void CountPartsMissing();
  // Adds the row's counts to the totals and shows its result.
  void FinishRow(int row);

  bool Restoring() const { return Direction == CheckDirection::kRestore; }

  CheckDisplay& display_;
  // What takes part in the walk of the current row.
  std::optional<WalkRule> walkRule_;
  // Whether a directory of the current row, or of any row, could not be read.
  bool rowUnreadable_ = false;
  bool anyUnreadable_ = false;
  // The part being compared, in the restore direction.
  const RestorePart* part_ = nullptr;
};

}  // namespace engine
