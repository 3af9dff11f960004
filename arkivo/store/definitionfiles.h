// What the definition dialog and the main window keep besides arkivo.dat: a
// definition's list files, the shared pool of exclusion patterns ("extens.dat"), and
// the checks a definition must pass before it is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace store {

// The pool before extens.dat has been written.
inline const std::vector<std::string> kBuiltInPatterns = {"*.~pa", "*.bak", "*.dbx", "*.wbk"};

// Why the definition cannot be stored as entered, or nullopt: it needs a name, a target
// and a source directory, and name and target must fit arkivo.dat (code page 1252, one
// line). The first failed check gives the text.
std::optional<std::string> DefinitionRefusal(const std::string& name, const std::string& target,
                                             size_t directoryCount);

// An edited definition confirmed: name, target and the moment of the last backup from
// the date and time pickers. A definition never backed up stays so unless the user
// changed a picker: the pickers come preset to now, and that moment stored as its last
// backup would make the first run a supplementary one that copies nothing.
void ChangeDefinition(int32_t backup, const std::string& name, const std::string& target,
                      double pickedDate, double pickedTime, bool pickersChanged);

// The pool from extens.dat; nullopt when the file is missing or cannot be read.
std::optional<std::vector<std::string>> ReadPatternPool();

// The dialog's lists for one definition.
struct DefinitionLists {
  std::vector<std::string> directories;  // the directory list .lst
  std::vector<std::string> extensions;   // the extension list .ext
  std::vector<std::string> exclusions;   // the exclusion list .dat
  std::vector<std::string> patternPool;  // extens.dat
};

// Writes the definition's three list files and the pool. nullopt when all were
// written; otherwise the text for the user, naming every file that was not.
std::optional<std::string> SaveDefinitionLists(int32_t backup, const DefinitionLists& lists);

enum class ListKind { kDirectories, kExtensions, kExclusions };

// The full path of a list file of the definition.
std::string ListFilePath(int32_t backup, ListKind kind);
// The text for the user naming a list file that is there but cannot be read.
std::string UnreadableListFileText(const std::string& path);

// A list file of a definition as read: its lines, or the text for the user when it
// cannot be read. A missing directory list cannot be read; a missing extension or
// exclusion list gives neither lines nor text (it excludes nothing).
struct ListFileRead {
  std::optional<std::vector<std::string>> lines;
  std::optional<std::string> failure;
};
ListFileRead ReadDefinitionList(int32_t backup, ListKind kind);
// The definition as the main window shows it: its source directories when all three
// list files can be read, otherwise the text naming the first that cannot. Only a
// definition read whole may be run, checked or completed: without its exclusion lists
// a run would copy what the user excluded.
ListFileRead ReadWholeDefinition(int32_t backup);

// The positions of the files (full paths) that no longer exist, in list order.
std::vector<size_t> MissingListedFiles(const std::vector<std::string>& files);

// Names offered for a list, split into those that can be list lines and the text for
// the user naming those that cannot (they hold a line break), or nullopt.
struct ListEntries {
  std::vector<std::string> accepted;
  std::optional<std::string> refusal;
};
ListEntries AcceptListLines(const std::vector<std::string>& names);

// The path of the definition's log file; nullopt when there is no such file.
std::optional<std::string> ExistingLogFile(int32_t backup);

}  // namespace store
