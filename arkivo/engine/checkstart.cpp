/*
 * Gathers what a backup check needs before it can begin: the two exclusion texts in upper case and
 * one grid row for each source directory. PrepareCheck reads the texts first and builds rows only
 * when both could be read.
 */
#include "arkivo/engine/checkstart.h"

#include <utility>

#include "arkivo/store/backups.h"
#include "arkivo/store/definitionfiles.h"
#include "shared/grundprc.h"
#include "shared/textutil.h"

namespace engine {

using namespace shared;
using namespace store;

std::string RowTargetDirectory(const std::string& target, const std::string& sourceDirectory) {
  return AddBackslash(target) + LastLevel(sourceDirectory);
}

// The first unreadable list ends the loop, and a text read before it stays set, so look at the
// returned value before using either text.
std::optional<std::string> ReadExclusionTexts(int32_t backup, std::string& excludedExtensions,
                                              std::string& excludedFiles) {
  const std::pair<ListKind, std::string*> lists[] = {{ListKind::kExtensions, &excludedExtensions},
                                                     {ListKind::kExclusions, &excludedFiles}};
  for (const auto& [kind, text] : lists) {
    const std::optional<std::string> read = Backups->ReadListText(
        backup, kind == ListKind::kExtensions ? kExtensionListKind : kExclusionListKind);
    if (!read) return UnreadableListFileText(ListFilePath(backup, kind));
    *text = AnsiUpperCase(*read);
  }
  return std::nullopt;
}

CheckStart PrepareCheck(int32_t backup, const std::string& target,
                        const std::vector<std::string>& sourceDirectories) {
  CheckStart start;
  start.Failure = ReadExclusionTexts(backup, start.ExcludedExtensions, start.ExcludedFiles);
  if (start.Failure) return start;
  // Source /home/a/Bilder with target /mnt/b gives "/home/a/Bilder\r/mnt/b/Bilder\r?".
  for (const std::string& source : sourceDirectories)
    start.Rows.push_back(source + "\r" + RowTargetDirectory(target, source) + "\r?");
  return start;
}

}  // namespace engine
