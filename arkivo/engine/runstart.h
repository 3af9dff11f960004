// What a backup run starts from: the choices of the main window's backup panel turned
// into the run dialog's inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct RunStart {
  // The text for the user naming a list file that is there but cannot be read; the run
  // must not start without the exclusions (nothing else is filled then).
  std::optional<std::string> Failure;
  // A full run copies every file; a supplementary run the files changed after the last
  // backup and those the backup lacks.
  bool FullBackup = true;
  // "Nach dem <date>/<time> Uhr geändert, und was der Sicherung fehlt."
  std::string ChangedText;
  std::string ExcludedExtensions;  // upper case, one pattern per line, each ended by CR LF
  std::string ExcludedFiles;       // upper case, one full path per line, each ended by CR LF
  // One row per source directory, in order: source, "\r", its target directory.
  std::vector<std::string> Rows;
};

// The panel of the definition `backup` (its list files in the data directory) as
// shown: target, source directories, the last backup's date and time texts (both empty
// when it was never backed up), and whether the user chose a full run. Without a last
// date the run is always full.
RunStart PrepareRun(int32_t backup, const std::string& target,
                    const std::vector<std::string>& sourceDirectories,
                    const std::string& lastDateText, const std::string& lastTimeText,
                    bool fullChosen);

}  // namespace engine
