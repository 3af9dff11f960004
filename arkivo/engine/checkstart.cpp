#include "arkivo/engine/checkstart.h"

#include "arkivo/store/backups.h"
#include "shared/grundprc.h"
#include "shared/textutil.h"

namespace engine {

using namespace shared;

std::string RowTargetDirectory(const std::string& target, const std::string& sourceDirectory) {
  return AddBackslash(target) + LastLevel(sourceDirectory);
}

std::string UpperListText(int32_t backup, int kind) {
  return AnsiUpperCase(Backups->ReadListText(backup, kind));
}

CheckStart PrepareCheck(int32_t backup, const std::string& target,
                        const std::vector<std::string>& sourceDirectories) {
  CheckStart start;
  start.ExcludedExtensions = UpperListText(backup, kExtensionListKind);
  start.ExcludedFiles = UpperListText(backup, kExclusionListKind);
  for (const std::string& source : sourceDirectories)
    start.Rows.push_back(source + "\r" + RowTargetDirectory(target, source) + "\r?");
  return start;
}

}  // namespace engine
