// The backup check: compares each source directory of a definition with the directory
// that holds its copy, counts by name the source files that have no counterpart there,
// and writes the check report. It runs inside the check dialog, which it shows its
// progress through.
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

  bool operator==(const MissingFiles&) const = default;
};

// The check report: its lines, as the count file holds them, and the fields of each
// of its missing-files lines in the same order, which is what the completion works on.
struct CheckReport {
  std::vector<std::string> lines;
  std::vector<MissingFiles> missing;
};

class BackupCheck {
 public:
  explicit BackupCheck(CheckDisplay& display) : display_(display) {}

  // Inputs, set by the dialog before RunCount: the upper-case texts of the
  // definition's extension and exclusion lists, each line followed by CR LF.
  std::string ExcludedExtensions;
  std::string ExcludedFiles;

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
  // state of the dialog.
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

  CheckDisplay& display_;
  // What takes part in the walk of the current row.
  std::optional<WalkRule> walkRule_;
  // Whether a directory of the current row, or of any row, could not be read.
  bool rowUnreadable_ = false;
  bool anyUnreadable_ = false;
};

}  // namespace engine
