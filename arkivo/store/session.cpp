#include "arkivo/store/session.h"

#include <functional>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "shared/platform/process.h"
#include "shared/platform/tempname.h"

namespace store {

using namespace platform;

namespace {

std::string UnreadableFileText(const std::string& path) {
  return "Die Datei\r" + path +
         "\rkann nicht gelesen werden. Arkivo wird beendet, ohne etwas zu speichern.";
}

std::string FailedSaveText(const std::string& what, const std::string& path, int32_t code) {
  return what + " konnten nicht in\r" + path + "\rgespeichert werden (Fehlercode " +
         std::to_string(code) + ").";
}

std::unique_ptr<SingleInstanceLock> heldLock;

// The files the program keeps in the data directory: arkivo.dat, extens.dat and each
// definition's list, log and count files.
bool IsDataFileName(std::string_view name) {
  for (const std::string_view extension : {".dat", ".lst", ".ext", ".log", ".cou"})
    if (name.size() > extension.size() && name.ends_with(extension)) return true;
  return false;
}

// Removes what a copy of the program killed while it saved left behind: the temporary
// files of its data files and of the settings file. A failure is logged; the leftovers
// do no harm.
void RemoveLeftovers(const std::string& dataDir, const std::string& settingsPath) {
  const std::string settingsName = NamePart(settingsPath);
  const std::pair<std::string, std::function<bool(std::string_view)>> places[] = {
      {dataDir, IsDataFileName},
      {PathPart(settingsPath), [&](std::string_view name) { return name == settingsName; }}};
  for (const auto& [directory, ours] : places) {
    if (const int code = RemoveTempSiblings(directory.empty() ? "." : directory, ours))
      std::cerr << "arkivo: alte Zwischendateien in " << directory
                << " konnten nicht entfernt werden (Fehlercode " << code << ").\n";
  }
}

// Both stores and the lock released; nothing is saved.
void ReleaseAll() {
  Backups.reset();
  Optionen.reset();
  heldLock.reset();
}

// Saves the definitions (when asked to) and releases their store; the text for the
// user when the save failed.
std::optional<std::string> CloseDefinitions(bool save) {
  const int32_t saved = save ? Backups->SaveBackups() : 0;
  Backups->FreeBackups();
  Backups.reset();
  if (saved == 0) return std::nullopt;
  return FailedSaveText("Die Sicherungsdefinitionen", DataDir() + kDefinitionsFileName, saved);
}

}  // namespace

std::optional<std::string> OpenStores(const std::string& settingsPath) {
  std::optional<StoresRefusal> refusal = TryOpenStores(settingsPath);
  if (!refusal) return std::nullopt;
  return std::move(refusal->text);
}

std::optional<StoresRefusal> TryOpenStores(const std::string& settingsPath) {
  const std::string dataDir = DataDir();
  heldLock.reset();
  heldLock = std::make_unique<SingleInstanceLock>(dataDir);
  if (heldLock->alreadyExisted()) {
    ReleaseAll();
    return StoresRefusal{true, "Arkivo wurde bereits gestartet!"};
  }
  if (!heldLock->held()) {
    ReleaseAll();
    return StoresRefusal{false, "Das Datenverzeichnis\r" + dataDir +
                                    "\rkann nicht geöffnet werden. Arkivo wird beendet, ohne "
                                    "etwas zu speichern."};
  }
  // Held by this copy alone now: nothing it removes can be another copy's save.
  RemoveLeftovers(dataDir, settingsPath);
  Backups = std::make_unique<tBackups>();
  Optionen = std::make_unique<toptionen>();
  // A file that cannot be read ends the start: an empty store saved at the end would
  // overwrite what it holds.
  if (!Optionen->init(settingsPath)) {
    ReleaseAll();
    return StoresRefusal{false, UnreadableFileText(settingsPath)};
  }
  if (!Backups->LoadBackups()) {
    ReleaseAll();
    return StoresRefusal{false, UnreadableFileText(dataDir + kDefinitionsFileName)};
  }
  return std::nullopt;
}

std::vector<std::string> CloseStores(const std::string& shownName, int32_t left, int32_t top,
                                     const std::string& settingsPath) {
  std::vector<std::string> failures;
  Optionen->SetLastBackup(shownName);
  Optionen->SetMainFormPos(left, top);

  if (std::optional<std::string> failure = CloseDefinitions(true))
    failures.push_back(std::move(*failure));

  const int32_t settingsSaved = Optionen->SaveToFile(settingsPath);
  Optionen.reset();
  if (settingsSaved != 0)
    failures.push_back(FailedSaveText("Die Einstellungen", settingsPath, settingsSaved));
  heldLock.reset();
  return failures;
}

std::optional<std::string> CloseStoresKeepingSettings(bool saveDefinitions) {
  std::optional<std::string> failure = CloseDefinitions(saveDefinitions);
  ReleaseAll();
  return failure;
}

}  // namespace store
