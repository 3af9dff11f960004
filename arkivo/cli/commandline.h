// arkivo's command line: a backup, a check or a completion of a named definition, or a
// run of a stored synchronisation, without a window (for a timer or a terminal), --help
// and --version. It needs no display: it makes only a QCoreApplication.
#pragma once

namespace cli {

// True when the arguments are meant for the command line: one of them begins with "--"
// or is -h, -? or -v. Without such an argument the windows start as before, and Qt's
// own options of the windows (written with one dash, such as -platform) keep working.
bool WantsCommandLine(int argc, char* argv[]);

// Parses the arguments, carries out the order and returns the exit code (commands.h).
int RunCommandLine(int argc, char* argv[]);

}  // namespace cli
