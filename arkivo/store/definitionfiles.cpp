/*
 * Checks an edited backup definition before it is stored and reads and writes the text files that
 * belong to it. File names come from the global Backups list and are joined to DataDir(), so
 * Backups must exist, and a definition must be in it before its lists are saved. Reading runs from
 * ListFilePath through ReadDefinitionList to ReadWholeDefinition, which adds up the results of the
 * three lists. List failures travel as finished German texts for the user, with CR between the
 * lines, not as codes.
 */
#include "arkivo/store/definitionfiles.h"

#include <utility>

#include "arkivo/store/backups.h"
#include "shared/platform/encoding.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"

namespace store {

using namespace platform;
using namespace shared;

namespace {

constexpr char kPatternPoolFile[] = "extens.dat";

// An index without a record gives an empty name, because the Backups getters do; ListFilePath then
// yields the bare data directory.
std::string ListFileName(int32_t backup, ListKind kind) {
  switch (kind) {
    case ListKind::kDirectories:
      return Backups->GetDirListName(backup);
    case ListKind::kExtensions:
      return Backups->GetExtListName(backup);
    case ListKind::kExclusions:
      return Backups->GetExclListName(backup);
  }
  return std::string();
}

}  // namespace

// The order of the checks decides which text the user sees: empty fields come first, then
// characters, then line breaks. Only the emptiness tests trim, so a name of three blanks counts as
// missing, while the later tests see the text exactly as entered.
std::optional<std::string> DefinitionRefusal(const std::string& name, const std::string& target,
                                             size_t directoryCount) {
  if (TrimText(name).empty()) return "Es wurde kein Name für die Datensicherung eingegeben!";
  if (TrimText(target).empty())
    return "Es wurde kein Zielverzeichnis für die Datensicherung eingegeben!";
  if (directoryCount == 0) return "Es wurden keine zu sichernden Verzeichnisse eingegeben!";
  if (!FitsCp1252(name))
    return "Der Name der Datensicherung enthält Zeichen, die nicht gespeichert werden können. "
           "Bitte verwenden Sie nur Buchstaben, Ziffern und gängige Satzzeichen.";
  if (!FitsCp1252(target))
    return "Das Zielverzeichnis enthält Zeichen, die nicht gespeichert werden können. Bitte "
           "wählen Sie ein Verzeichnis, dessen Name nur Buchstaben, Ziffern und gängige "
           "Satzzeichen enthält.";
  if (HoldsLineBreak(name))
    return "Der Name der Datensicherung enthält einen Zeilenumbruch. Bitte geben Sie den Namen "
           "in einer Zeile ein.";
  if (HoldsLineBreak(target))
    return "Das Zielverzeichnis enthält einen Zeilenumbruch. Bitte wählen Sie ein Verzeichnis "
           "ohne Zeilenumbruch im Namen.";
  return std::nullopt;
}

void ChangeDefinition(int32_t backup, const std::string& name, const std::string& target,
                      double pickedDate, double pickedTime, bool pickersChanged) {
  tBackup stored;
  if (!Backups->GetBackup(backup, stored)) return;
  // A LastDate of 0.0 marks a definition that was never backed up. With 0.0 stored and untouched
  // pickers both stored times are kept; with a stored date, or after a picker was changed, both
  // picked values are taken. Date and time switch together, so they never come from different
  // sources.
  const bool neverBackedUp = stored.LastDate == 0.0 && !pickersChanged;
  Backups->ChangeBackup(backup, name, target, neverBackedUp ? stored.LastDate : pickedDate,
                        neverBackedUp ? stored.LastTime : pickedTime);
}

// A pool file that is read but holds no lines gives an empty pool, not nullopt, so an emptied pool
// stays distinct from one that could not be read.
std::optional<std::vector<std::string>> ReadPatternPool() {
  std::vector<std::string> pool;
  if (!ReadTextFile(DataDir() + kPatternPoolFile, pool)) return std::nullopt;
  return pool;
}

std::optional<std::string> SaveDefinitionLists(int32_t backup, const DefinitionLists& lists) {
  const std::string dir = DataDir();
  // The pairs hold copies of the names but only pointers to the caller's lists, which must outlive
  // the loop.
  const std::pair<std::string, const std::vector<std::string>*> files[] = {
      {Backups->GetDirListName(backup), &lists.directories},
      {Backups->GetExtListName(backup), &lists.extensions},
      {Backups->GetExclListName(backup), &lists.exclusions},
      {kPatternPoolFile, &lists.patternPool},
  };
  std::string failed;
  for (const auto& [name, lines] : files) {
    const int code = WriteTextFile(dir + name, *lines);
    // A failed write does not stop the loop, so the remaining lists are still written. Each
    // failure adds its own line, led by CR, which also separates the first one from the heading
    // below.
    if (code != 0) failed += "\r" + dir + name + " (Fehlercode " + IntText(code) + ")";
  }
  if (failed.empty()) return std::nullopt;
  return "Die Datensicherung ist eingetragen, aber diese Listen konnten nicht gespeichert "
         "werden:" +
         failed;
}

std::string ListFilePath(int32_t backup, ListKind kind) {
  return DataDir() + ListFileName(backup, kind);
}

std::string UnreadableListFileText(const std::string& path) {
  return "Die Datei\r" + path + "\rkann nicht gelesen werden.";
}

ListFileRead ReadDefinitionList(int32_t backup, ListKind kind) {
  const std::string path = ListFilePath(backup, kind);
  ListFileRead read;
  std::vector<std::string> lines;
  FileOrigin origin;
  const int code = ReadTextFile(path, lines, origin);
  // Three outcomes: code 0 sets lines, even to an empty list; a missing extension or exclusion
  // file leaves both members unset; any other code sets failure. For the directory list a missing
  // file counts as a failure too.
  if (code == 0)
    read.lines = std::move(lines);
  else if (code != kErrorFileNotFound || kind == ListKind::kDirectories)
    read.failure = UnreadableListFileText(path);
  return read;
}

ListFileRead ReadWholeDefinition(int32_t backup) {
  ListFileRead directories = ReadDefinitionList(backup, ListKind::kDirectories);
  if (directories.failure) return directories;
  // The extension and exclusion lists are read only to learn whether they can be read; their lines
  // are dropped. The first failure is returned without the directories, so a caller cannot go on
  // with half a definition.
  for (ListKind kind : {ListKind::kExtensions, ListKind::kExclusions}) {
    ListFileRead read = ReadDefinitionList(backup, kind);
    if (read.failure) return {std::nullopt, std::move(read.failure)};
  }
  return directories;
}

std::vector<size_t> MissingListedFiles(const std::vector<std::string>& files) {
  std::vector<size_t> missing;
  for (size_t i = 0; i < files.size(); ++i)
    if (!FileExists(files[i])) missing.push_back(i);
  return missing;
}

// Order, duplicates and empty names are kept; only a line break refuses a name, since it would
// split one entry into two lines of the list file.
ListEntries AcceptListLines(const std::vector<std::string>& names) {
  ListEntries entries;
  std::string refused;
  for (const std::string& name : names) {
    if (HoldsLineBreak(name))
      refused += "\r" + name;
    else
      entries.accepted.push_back(name);
  }
  if (!refused.empty())
    entries.refusal =
        "Namen mit einem Zeilenumbruch können nicht in die Liste aufgenommen werden:" + refused;
  return entries;
}

std::optional<std::string> ExistingLogFile(int32_t backup) {
  const std::string log = DataDir() + Backups->GetLogName(backup);
  if (!FileExists(log)) return std::nullopt;
  return log;
}

}  // namespace store
