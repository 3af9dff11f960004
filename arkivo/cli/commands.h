// The commands of the command line: a backup run, a check and a completion of one named
// definition, without a window. Each opens the stores as the program's start does
// (the data directory's lock included, so that a window and a command never work on one
// data directory at once) and closes them without touching the settings.
#pragma once

#include <iosfwd>
#include <string>

namespace cli {

// Exit codes of the program's command line.
enum ExitCode : int {
  kExitDone = 0,    // done without errors; a check found nothing missing
  kExitFailed = 1,  // done with errors, files missing, or the data could not be opened
  kExitUsage = 2,   // a usage error, or no definition of that name
  kExitInUse = 3,   // another arkivo works on the data directory
  // the target root is an empty folder where a backup was made before (a disk not
  // mounted): nothing done
  kExitNotMounted = 5,
};

enum class Command { kBackup, kCheck, kComplete };

struct Order {
  Command command = Command::kBackup;
  std::string name;   // the definition's name, compared without regard to case
  bool full = false;  // a backup: full even when the definition has a last backup
};

// Carries out the order: progress and results on out, errors and messages on errors.
// When out is a terminal of the given width (0: none), a progress line is shown there.
ExitCode Execute(const Order& order, std::ostream& out, std::ostream& errors, int columns);

}  // namespace cli
