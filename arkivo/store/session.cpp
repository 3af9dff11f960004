#include "arkivo/store/session.h"

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "shared/platform/process.h"

namespace {

std::string UnreadableFileText(const std::string& path) {
  return "Die Datei\r" + path +
         "\rkann nicht gelesen werden. Arkivo wird beendet, ohne etwas zu speichern.";
}

std::string FailedSaveText(const std::string& what, const std::string& path, int32_t code) {
  return what + " konnten nicht in\r" + path + "\rgespeichert werden (Fehlercode " +
         std::to_string(code) + ").";
}

// Both stores released; nothing is saved.
void ReleaseStores() {
  Backups.reset();
  Optionen.reset();
}

}  // namespace

StoreStart OpenStores(const std::string& settingsPath) {
  StoreStart start;
  const std::string dataDir = DataDir();
  start.lock = std::make_unique<SingleInstanceLock>(dataDir);
  if (start.lock->alreadyExisted()) {
    start.refusal = "Arkivo wurde bereits gestartet!";
    return start;
  }
  if (!start.lock->held()) {
    start.refusal = "Das Datenverzeichnis\r" + dataDir +
                    "\rkann nicht geöffnet werden. Arkivo wird beendet, ohne etwas zu speichern.";
    return start;
  }
  Backups = std::make_unique<tBackups>();
  Optionen = std::make_unique<toptionen>();
  // A file that cannot be read ends the start: an empty store saved at the end would
  // overwrite what it holds.
  if (!Optionen->init(settingsPath)) {
    ReleaseStores();
    start.refusal = UnreadableFileText(settingsPath);
  } else if (!Backups->LoadBackups()) {
    ReleaseStores();
    start.refusal = UnreadableFileText(dataDir + kDefinitionsFileName);
  }
  return start;
}

std::vector<std::string> CloseStores(const std::string& shownName, int32_t left, int32_t top,
                                     const std::string& settingsPath) {
  std::vector<std::string> failures;
  Optionen->SetLastBackup(shownName);
  Optionen->SetMainFormPos(left, top);

  const int32_t definitionsSaved = Backups->SaveBackups();
  Backups->FreeBackups();
  Backups.reset();
  if (definitionsSaved != 0)
    failures.push_back(FailedSaveText("Die Sicherungsdefinitionen",
                                      DataDir() + kDefinitionsFileName, definitionsSaved));

  const int32_t settingsSaved = Optionen->SaveToFile(settingsPath);
  Optionen.reset();
  if (settingsSaved != 0)
    failures.push_back(FailedSaveText("Die Einstellungen", settingsPath, settingsSaved));
  return failures;
}
