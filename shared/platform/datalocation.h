// Where arkivo keeps its data directory and its settings file.
#pragma once

#include <string>

namespace platform {

struct DataLocation {
  std::string dataDir;  // ends with "/"
  std::string settingsFile;
};

// What the choice depends on.
struct DataLocationFacts {
  std::string programFile;          // full path of the program file
  bool programDirWritable = false;  // this user may create entries in the program's folder
  std::string home;                 // the user's home folder
  std::string xdgDataHome;          // XDG_DATA_HOME as set, empty when unset
  std::string xdgConfigHome;        // XDG_CONFIG_HOME as set, empty when unset
};

// A program in a folder of its own (a build folder, an unpacked copy) keeps its data
// beside itself: the data directory <folder>/AKDaten/ and the settings file named after
// the program file with the extension "ini" (<folder>/arkivo.ini).
//
// An installed program does not write beside itself. When its folder is /usr/bin,
// /usr/local/bin or /bin (root may write there, so writability alone cannot decide), or
// its folder is not writable, the data directory is $XDG_DATA_HOME/arkivo/AKDaten/ and
// the settings file $XDG_CONFIG_HOME/arkivo/arkivo.ini. An XDG variable that is empty or
// not an absolute path counts as unset and stands for <home>/.local/share or
// <home>/.config. Where no such folder can be named (no absolute home), the program
// keeps its data beside itself; a failed write is reported there.
DataLocation DecideDataLocation(const DataLocationFacts& facts);

// The user's home folder: $HOME when it is an absolute path, otherwise the account's
// home folder from the password database; empty when there is neither.
std::string HomeFolder();

// The facts of the running program: its file (/proc/self/exe), whether this user may
// create entries in its folder, HomeFolder and the two XDG variables.
DataLocationFacts CurrentDataLocationFacts();

// The running program's location, decided on the first call and kept for the whole run.
// The first call also creates the settings file's folder when it is missing; a failure
// shows when the settings are written.
const DataLocation& ProgramDataLocation();

}  // namespace platform
