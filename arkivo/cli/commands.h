// The commands of the command line: a backup run, a check, a completion and a restore
// of one named definition, and a run of one stored synchronisation, without a window.
// Each opens the stores as the program's start does (the data directory's lock included,
// so that a window and a command never work on one data directory at once) and closes
// them without touching the settings.
//
// A further command adds its value to Command, its case to Execute and its line to
// SubjectOf; the exit codes, the stop signals and an unattended run's reports
// (unattended.h) serve it without more.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace cli {

// Exit codes of the program's command line.
enum ExitCode : int {
  kExitDone = 0,    // done without errors; a check found nothing missing
  kExitFailed = 1,  // done with errors, files missing, or the data could not be opened
  kExitUsage = 2,   // a usage error
  kExitInUse = 3,   // another arkivo works on the data directory: nothing was done
  // no definition (or synchronisation) of that name: nothing was done
  kExitUnknownName = 4,
  // the target root (or a synchronisation's directory) is missing, or empty where a
  // backup was made before (a disk not mounted), or holds none of the backup folders of
  // a restore: nothing was done
  kExitNotMounted = 5,
};
// A command that a stop signal (SIGINT, SIGTERM, SIGHUP) cancelled exits with this
// plus the signal's number, as a shell shows a program that the signal ended.
constexpr int kExitBySignal = 128;

enum class Command { kBackup, kCheck, kComplete, kSync, kRestore, kList };

struct Order {
  Command command = Command::kBackup;
  std::string name;   // the definition's (synchronisation's) name, without regard to case
  bool full = false;  // a backup: full even when the definition has a last backup
  // A synchronisation: many files may go into the trash without the question.
  bool confirmTrash = false;
  // A restore or its list: only below these paths of the source directories (none:
  // everything); a restore into this folder rather than to the files' places (empty).
  std::vector<std::string> paths;
  std::string into;
};

// How a command ended.
struct Outcome {
  Outcome(int exitCode = kExitDone, std::string logFile = std::string())
      : code(exitCode), log(std::move(logFile)) {}

  int code;         // an ExitCode, or kExitBySignal + the signal's number
  std::string log;  // the log file the command wrote, with its path; empty when none
};

// What an order works on, as the reports of an unattended run name it.
struct Subject {
  std::string command;  // the option without its dashes: "sichern"
  std::string name;     // the name as the order gives it
  std::string title;    // for the user: Sicherung "Briefe"
  std::string unit;     // the systemd user service that runs such orders; empty when none
};
Subject SubjectOf(const Order& order);

// Carries out the order: progress and results on out, errors and messages on errors.
// When out is a terminal of the given width (0: none), a progress line is shown there.
Outcome Execute(const Order& order, std::ostream& out, std::ostream& errors, int columns);

}  // namespace cli
