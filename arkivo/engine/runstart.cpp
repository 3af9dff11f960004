/*
 * Reads the exclusion lists first, since a failure there must end the preparation, and only then
 * derives the kind of run, its texts and one row per source.
 */
#include "arkivo/engine/runstart.h"

#include "arkivo/engine/checkstart.h"

namespace engine {

RunStart PrepareRun(int32_t backup, const std::string& target,
                    const std::vector<std::string>& sourceDirectories,
                    const std::string& lastDateText, const std::string& lastTimeText,
                    bool fullChosen) {
  RunStart start;
  start.Failure = ReadExclusionTexts(backup, start.ExcludedExtensions, start.ExcludedFiles);
  if (start.Failure) return start;
  // The user's choice counts only when there is an earlier backup to supplement.
  start.FullBackup = fullChosen || lastDateText.empty();
  start.ChangedText = "Nach dem " + lastDateText + "/" + lastTimeText +
                      " Uhr geändert, und was der Sicherung fehlt.";
  for (const std::string& source : sourceDirectories)
    start.Rows.push_back(source + "\r" + RowTargetDirectory(target, source));
  return start;
}

}  // namespace engine
