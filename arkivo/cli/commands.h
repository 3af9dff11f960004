// The commands of the command line: a backup run, a check, a completion and a restore
// of one named definition, without a window. Each opens the stores as the program's start does
// (the data directory's lock included, so that a window and a command never work on one
// data directory at once) and closes them without touching the settings.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Exit codes of the program's command line.
enum ExitCode : int {
  kExitDone = 0,    // done without errors; a check found nothing missing
  kExitFailed = 1,  // done with errors, files missing, or the data could not be opened
  kExitUsage = 2,   // a usage error, or no definition of that name
  kExitInUse = 3,   // another arkivo works on the data directory
  // The target root is missing, or holds none of the backup folders of a restore:
  // nothing done, nothing created.
  kExitNotMounted = 5,
};

enum class Command { kBackup, kCheck, kComplete, kRestore, kList };

struct Order {
  Command command = Command::kBackup;
  std::string name;   // the definition's name, compared without regard to case
  bool full = false;  // a backup: full even when the definition has a last backup
  // A restore or its list: only below these paths of the source directories (none:
  // everything); a restore into this folder rather than to the files' places (empty).
  std::vector<std::string> paths;
  std::string into;
};

// Carries out the order: progress and results on out, errors and messages on errors.
// When out is a terminal of the given width (0: none), a progress line is shown there.
ExitCode Execute(const Order& order, std::ostream& out, std::ostream& errors, int columns);

}  // namespace cli
