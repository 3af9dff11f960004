// The synchronisation's log: what the run collected, in the backup run's words.
#include <cmath>

#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/syncrun.h"
#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"

namespace engine {

using namespace platform;

// Builds the log from the collected errors and conflicts, writes it, and then offers to show it.
// The result is true only when the log was opened in the editor; a log that cannot be written ends
// in a RunFailure, which RunSync shows.
bool SyncRun::WriteSyncReport() {
  const bool errors = !RunMessages.empty();
  const bool conflicts = !Conflicts.empty();
  std::vector<std::string> lines = {"Synchronisation \"" + syncName_ + "\" " + ReportMoment(Now()),
                                    std::string()};
  if (errors) {
    lines.push_back("Folgende Fehler sind aufgetreten:");
    // The messages are copied into the log's own list, so RunMessages and Conflicts stay as they
    // are until EndSteps empties them.
    lines.insert(lines.end(), RunMessages.begin(), RunMessages.end());
  } else {
    lines.push_back("Es sind keine Fehler aufgetreten.");
  }
  if (conflicts) {
    lines.push_back(std::string());
    lines.push_back("Folgende Dateien wurden vor dem Ersetzen unter neuem Namen aufbewahrt:");
    lines.insert(lines.end(), Conflicts.begin(), Conflicts.end());
  }
  lines.push_back(CopiedFilesLine(TotalCopied));

  // Names of files and folders may hold line breaks; each message stays one line.
  for (std::string& line : lines) line = LineBreaksAsBlanks(std::move(line));
  const std::string logPath = DataDir() + logFile_;
  if (WriteTextFile(logPath, lines) != 0)
    throw RunFailure("Das Protokoll " + logPath + " konnte nicht geschrieben werden.");

  // The log is on disk by now, whatever the answer. A cancelled run asks nothing, even with
  // errors.
  if ((!errors && !conflicts) || RunStatus == kCancelled) return false;
  // With both errors and conflicts, the question names the errors only.
  const std::string question =
      errors ? "Es sind Fehler aufgetreten." : "Es sind Konflikte aufgetreten.";
  if (!AskYesNo(question + " Wollen Sie die entsprechenden Meldungen ansehen?")) return false;
  OpenInTextEditor(logPath);
  return true;
}

}  // namespace engine
