// What a backup check starts from: the definition's exclusion texts and one row per
// source directory, prepared for the check dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct CheckStart {
  std::string ExcludedExtensions;  // upper case, one pattern per line, each ended by CR LF
  std::string ExcludedFiles;       // upper case, one full path per line, each ended by CR LF
  // One row per source directory, in order: source, "\r", its target directory, "\r", "?".
  std::vector<std::string> Rows;
};

// The directory that mirrors a source directory: the target with "/" followed by the
// source's last level (the target itself with "/" for the root "/").
std::string RowTargetDirectory(const std::string& target, const std::string& sourceDirectory);

// A list file of the definition `backup` (kind as for tBackups::ReadListText) in upper
// case, every line followed by CR LF; empty for a missing file.
std::string UpperListText(int32_t backup, int kind);

// The check's inputs for the definition `backup` (its list files in the data directory;
// a missing list excludes nothing) with the target and source directories it shows.
CheckStart PrepareCheck(int32_t backup, const std::string& target,
                        const std::vector<std::string>& sourceDirectories);

}  // namespace engine
