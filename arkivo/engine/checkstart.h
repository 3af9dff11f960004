// What a backup check starts from: the definition's exclusion texts and one row per
// source directory, prepared for the check dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CheckStart {
  // The text for the user naming a list file that is there but cannot be read; the
  // check must not run without the exclusions (nothing else is filled then).
  std::optional<std::string> Failure;
  std::string ExcludedExtensions;  // upper case, one pattern per line, each ended by CR LF
  std::string ExcludedFiles;       // upper case, one full path per line, each ended by CR LF
  // One row per source directory, in order: source, "\r", its target directory, "\r", "?".
  std::vector<std::string> Rows;
};

// The directory that mirrors a source directory: the target with "/" followed by the
// source's last level (the target itself with "/" for the root "/").
std::string RowTargetDirectory(const std::string& target, const std::string& sourceDirectory);

// The definition's exclusion texts (tBackups::ReadListText) in upper case, every line
// followed by CR LF; a missing list file excludes nothing. nullopt, or the text for the
// user naming the list file that is there but cannot be read.
std::optional<std::string> ReadExclusionTexts(int32_t backup, std::string& excludedExtensions,
                                              std::string& excludedFiles);

// The check's inputs for the definition `backup` (its list files in the data directory)
// with the target and source directories it shows.
CheckStart PrepareCheck(int32_t backup, const std::string& target,
                        const std::vector<std::string>& sourceDirectories);

}  // namespace engine
