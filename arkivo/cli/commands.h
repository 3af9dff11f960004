// The commands of the command line: a backup run, a check and a completion of one named
// definition, and a run of one stored synchronisation, without a window. Each opens the stores as
// the program's start does (the data directory's lock included, so that a window and a command
// never work on one data directory at once) and closes them without touching the settings.
#pragma once

#include <iosfwd>
#include <string>

namespace cli {

// Exit codes of the program's command line.
enum ExitCode : int {
  kExitDone = 0,         // done without errors; a check found nothing missing
  kExitFailed = 1,       // done with errors, files missing, or the data could not be opened
  kExitUsage = 2,        // a usage error, or no definition of that name
  kExitInUse = 3,        // another arkivo works on the data directory
  kExitUnknownName = 4,  // no synchronisation of that name
  kExitNotMounted = 5,   // a directory is missing or an empty mount point: nothing done
};

enum class Command { kBackup, kCheck, kComplete, kSync };

struct Order {
  Command command = Command::kBackup;
  std::string name;   // the definition's (synchronisation's) name, without regard to case
  bool full = false;  // a backup: full even when the definition has a last backup
  // A synchronisation: many files may go into the trash without the question.
  bool confirmTrash = false;
};

// Carries out the order: progress and results on out, errors and messages on errors.
// When out is a terminal of the given width (0: none), a progress line is shown there.
ExitCode Execute(const Order& order, std::ostream& out, std::ostream& errors, int columns);

}  // namespace cli
