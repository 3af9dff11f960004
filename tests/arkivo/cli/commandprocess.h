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
  // SIGTERM is sent right after the start; the program holds it blocked from its start
  // until it listens, so the stop reaches the command whatever the timing.
  bool stopAtOnce = false;
  // Above 0: standard output is a terminal of this many columns.
  int terminalColumns = 0;
  // Standard output is a pipe that nobody reads any more (a pager quit early).
  bool closedOutput = false;
  // Variables set for the program besides the test's own environment (from which
  // every display variable is removed).
  std::vector<std::pair<std::string, std::string>> environment;
};

struct CommandResult {
  int exitCode = -1;  // -1 when the program crashed or did not end in time
  std::string out;
  std::string err;
};

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const CommandSetup& setup = {});
