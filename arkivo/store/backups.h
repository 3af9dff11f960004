// The backup definitions: the list held in memory for the whole program run, its file
// arkivo.dat in the data directory, and the names of each definition's text files
// (directory list .lst, extension list .ext, exclusion list .dat, log .log, count .cou).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/store/backuprecord.h"

// The definitions file in the data directory.
constexpr char kDefinitionsFileName[] = "arkivo.dat";

// The data directory, always ending with "/": ProgramDir followed by "AKDaten/", or the
// user's data folder for an installed program (ProgramDataLocation).
// Created with its missing levels on every call when absent; a failure is not reported.
std::string DataDir();
// Tests: another directory (ending with "/") stands for the data directory; an empty
// text restores the real one.
void SetDataDirForTesting(const std::string& directory);

// A name for a new per-definition file that no entry of the data directory has yet:
// the name without blanks, its first 8 characters, then "." and ext; when taken, the
// counter 1, 2, ... follows the 8 characters. A "/" or NUL becomes "_", so the file
// always lies in the data directory, and a character code page 1252 cannot hold "?",
// so the name fits its record field.
std::string MakeListFileName(const std::string& name, const std::string& ext);

// Kinds of tBackups::ReadListText.
constexpr int kExtensionListKind = 1;
constexpr int kExclusionListKind = 2;

// The list of definitions in the order they were added (a loaded file gives the
// file's order). A definition is addressed by its position from 0; an index that is
// negative or not below Count() is "no record". A stored name is cut to 20
// characters and a target to 255; a character code page 1252 cannot hold is stored
// as "?" (the definition dialog refuses such texts), so what the list holds is
// exactly what arkivo.dat will hold.
class tBackups {
 public:
  int32_t Count() const;

  // Appends a definition and returns its index. The three file names are made with
  // MakeListFileName from the name and "lst", "ext", "dat"; no file is created.
  int32_t AddBackup(const std::string& name, const std::string& target, double lastDate,
                    double lastTime);
  // Overwrites name, target and both times; the file names stay. No record: nothing.
  void ChangeBackup(int32_t index, const std::string& name, const std::string& target,
                    double lastDate, double lastTime);
  // No record: nothing.
  void SetBackupTime(int32_t index, double lastDate, double lastTime);
  // Deletes the definition's five files in the data directory (passing over any that
  // is missing or cannot be deleted), removes it from the list and sets CurrentBackup
  // to -1. No record: nothing.
  void DeleteBackup(int32_t index);

  // False for no record (backup untouched); otherwise backup := the record.
  bool GetBackup(int32_t index, tBackup& backup) const;
  // The file names, without directory; empty for no record.
  std::string GetDirListName(int32_t index) const;
  std::string GetExtListName(int32_t index) const;
  std::string GetExclListName(int32_t index) const;
  // LstFile with every ".lst" replaced by ".log" / ".cou".
  std::string GetLogName(int32_t index) const;
  std::string GetCountName(int32_t index) const;
  // DD.MM.YYYY of LastDate and HH:MM of LastTime; empty for no record.
  std::string GetLastDateText(int32_t index) const;
  std::string GetLastTimeText(int32_t index) const;
  // The extension list file (kind 1) or exclusion list file (kind 2) as one text,
  // every line followed by CR LF. Empty for a missing file, no record or another kind;
  // nullopt for a file that is there but cannot be read, which must not be taken for
  // "nothing excluded".
  std::optional<std::string> ReadListText(int32_t index, int kind) const;
  // All names in list order joined by a single CR; empty for an empty list.
  std::string GetNames() const;
  // The first definition whose name equals the text without regard to case (upper
  // case by the system's rules); -1 when there is none.
  int32_t IndexOfName(const std::string& name) const;

  // Appends the records of arkivo.dat (a trailing part shorter than a record is
  // ignored). True also when there is no file; false when the file exists but cannot
  // be read: the list then stays as it was, and the caller must not save it over the file.
  bool LoadBackups();
  // Replaces arkivo.dat atomically with the records whose trimmed name is not empty;
  // deletes it for an empty list. Returns 0 or an error code (errorcodes.h); on
  // failure the previous file is left as it was.
  int32_t SaveBackups() const;
  // Releases every record.
  void FreeBackups();

 private:
  const tBackup* Find(int32_t index) const;
  tBackup* Find(int32_t index);

  std::vector<tBackup> records_;
};

// The program's one list, from main window creation to main window close.
extern std::unique_ptr<tBackups> Backups;
// Index of the definition the main window shows and the dialogs work on; 0 at start.
extern int32_t CurrentBackup;
