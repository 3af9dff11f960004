#include "arkivo/engine/runstart.h"

#include "arkivo/engine/checkstart.h"
#include "arkivo/store/backups.h"

namespace engine {

RunStart PrepareRun(int32_t backup, const std::string& target,
                    const std::vector<std::string>& sourceDirectories,
                    const std::string& lastDateText, const std::string& lastTimeText,
                    bool fullChosen) {
  RunStart start;
  start.FullBackup = fullChosen || lastDateText.empty();
  start.ChangedText = "Nach dem " + lastDateText + "/" + lastTimeText + " Uhr geändert.";
  start.ExcludedExtensions = UpperListText(backup, kExtensionListKind);
  start.ExcludedFiles = UpperListText(backup, kExclusionListKind);
  for (const std::string& source : sourceDirectories)
    start.Rows.push_back(source + "\r" + RowTargetDirectory(target, source));
  return start;
}

}  // namespace engine
