// The run report: the collected lines become the definition's log file.
#include <cmath>

#include "arkivo/engine/backuprun.h"
#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"

namespace engine {

using namespace platform;

std::string ReportMoment(double now) {
  const double today = std::floor(now);
  return "am " + DateText(4, today) + " um " + InsertTimeColon(TimeText(now - today)) + " Uhr.";
}

bool BackupRun::WriteRunReport() {
  const bool errors = !RunMessages.empty();
  const std::string title =
      "Datensicherung \"" + display_.definitionName() + "\" " + ReportMoment(Now());
  const std::string previous =
      "(Vorhergehende Sicherung: " + Backups->GetLastDateText(CurrentBackup) + "/" +
      Backups->GetLastTimeText(CurrentBackup) + ")";
  const std::string count = IntText(TotalCopied) + " Dateien wurden kopiert.";

  std::vector<std::string> head = {title, previous};
  // Why a supplementary run copied every file stands beside the time it did not trust.
  if (!CutOffNote.empty()) head.push_back(CutOffNote);
  head.push_back(std::string());
  head.push_back(errors ? "Folgende Fehler sind aufgetreten:"
                        : "Es sind keine Fehler aufgetreten.");
  RunMessages.insert(RunMessages.begin(), head.begin(), head.end());
  RunMessages.push_back(count);

  // Names of files and folders may hold line breaks; each message stays one line.
  for (std::string& message : RunMessages) message = LineBreaksAsBlanks(std::move(message));
  const std::string logPath = DataDir() + Backups->GetLogName(CurrentBackup);
  if (WriteTextFile(logPath, RunMessages) != 0)
    throw RunFailure("Das Protokoll " + logPath + " konnte nicht geschrieben werden.");

  if (!errors || RunStatus == kRunCancelled ||
      !AskYesNo("Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen "
                "ansehen?"))
    return false;
  OpenInTextEditor(logPath);
  return true;
}

}  // namespace engine
