// The record of failed unattended runs: a command that the service manager started and
// that failed leaves a record in the data directory ("fehlgeschlagen.dat"), and the next
// start of the windows shows each record once. The file holds blocks of "Key=Value"
// lines, one block per command and name, separated by empty lines; a later failure of
// the same command and name replaces its block, a later unattended success removes it.
// Every change goes through the file's lock, so runs that end at the same moment and a
// starting window keep each other's records (a command refused because the data
// directory is in use writes its record too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace store {

inline constexpr char kFailedRunsFileName[] = "fehlgeschlagen.dat";

struct FailedRun {
  std::string command;        // the command's option without dashes: "sichern"
  std::string name;           // the name the command was given
  std::string title;          // what ran, for the user: Sicherung "Briefe"
  std::string date;           // DD.MM.YYYY
  std::string time;           // HH:MM
  int code = 0;               // its exit code
  std::string reason;         // what failed, one line
  std::string log;            // the log file it wrote, with its path; empty when none
  std::string unit;           // the systemd unit it ran in; empty when none is known
  uint32_t notification = 0;  // the desktop notification that told of it; 0 for none

  bool operator==(const FailedRun&) const = default;
};

// Records the run in the data directory, in place of an earlier record of the same
// command and name (names compare without regard to case). 0 or an error code.
int RecordFailedRun(const FailedRun& run);
// Removes the record of that command and name, if there is one. 0 or an error code.
int ForgetFailedRun(const std::string& command, const std::string& name);
// The notification of the recorded failure of that command and name; 0 when none.
uint32_t RecordedNotification(const std::string& command, const std::string& name);
// Every record, in the order they were made, and the file removed, so that each is
// shown once; a log that is no longer there is left out of its record. 0 or an error
// code (runs then empty and the file untouched).
int TakeFailedRuns(std::vector<FailedRun>& runs);

// The file's lines and back. Blocks without a command are left out, unknown keys and
// lines without "=" are passed over, and a text value never holds a line break.
std::vector<FailedRun> ParseFailedRuns(const std::vector<std::string>& lines);
std::vector<std::string> FailedRunLines(const std::vector<FailedRun>& runs);

// What the windows tell of a recorded failure, ending with the question whether to
// open its log when it has one (TakeFailedRuns keeps only a log that is there), else
// with the command that shows its output in the journal when its unit is known.
std::string FailedRunText(const FailedRun& run);
// What the windows tell when the records could not be taken (TakeFailedRuns' code).
std::string UnreadableFailedRunsText(int code);

}  // namespace store
