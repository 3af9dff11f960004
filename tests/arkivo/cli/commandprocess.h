// The real arkivo program started with arguments, as a user, a script or a timer starts
// it: a copy in a folder of its own (so its data folder AKDaten/ lies beside it), no
// display, its output, error output and exit code collected.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Copies the program into the folder (created when missing) and returns its path.
std::string InstallCommandCopy(const std::string& folder);

struct CommandSetup {
  // Signals sent right after the start, in this order; the program holds them blocked
  // from its start until it listens, so they reach the command whatever the timing, and
  // all at once.
  std::vector<int> signalsAtOnce;
  // Above 0: standard output is a terminal of this many columns.
  int terminalColumns = 0;
  // Standard output is a pipe that nobody reads any more (a pager quit early).
  bool closedOutput = false;
  // Variables set for the program besides the test's own environment (from which
  // every display variable is removed).
  std::vector<std::pair<std::string, std::string>> environment;
};

struct CommandResult {
  int exitCode = -1;  // -1 when a signal ended the program or it did not end in time
  int endedBy = 0;    // the signal that ended the program; 0 when it exited
  std::string out;
  std::string err;
};

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const CommandSetup& setup = {});
