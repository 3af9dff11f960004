// The run report: the collected lines become the definition's log file.
#include <cmath>

#include "arkivo/engine/backuprun.h"
#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"

namespace engine {

using namespace platform;

std::string ReportMoment(double now) {
  const double today = std::floor(now);
  return "am " + DateText(4, today) + " um " + InsertTimeColon(TimeText(now - today)) + " Uhr.";
}

std::string CopiedFilesLine(int32_t total) {
  return IntText(total) + " " +
         std::string(shared::ForCount(total, "Datei wurde", "Dateien wurden")) + " kopiert.";
}

bool BackupRun::WriteRunReport() {
  const bool errors = !RunMessages.empty();
  const std::string title =
      "Datensicherung \"" + display_.definitionName() + "\" " + ReportMoment(Now());
  // A definition never backed up has no previous backup (its stored date is 0.0).
  tBackup record;
  const bool backedUp = Backups->GetBackup(CurrentBackup, record) && record.LastDate != 0.0;
  const std::string previous = "(Vorhergehende Sicherung: " +
                               (backedUp ? Backups->GetLastDateText(CurrentBackup) + "/" +
                                               Backups->GetLastTimeText(CurrentBackup)
                                         : std::string("keine")) +
                               ")";
  const std::string count = CopiedFilesLine(TotalCopied);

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
