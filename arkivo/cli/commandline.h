// arkivo's command line: a backup, a check or a completion of a named definition
// without a window (for a timer or a terminal), --help and --version. It needs no
// display: it makes only a QCoreApplication.
#pragma once

namespace cli {

// True when the arguments are for the windows: none at all, or only Qt's own options
// of a windowed program (written with one dash: -platform offscreen, -style=fusion,
// -reverse, ...) with their values. Every other argument belongs to the command line,
// which names what it does not know: a mistyped option never opens a window.
bool OpensWindows(int argc, char* argv[]);

// Parses the arguments, carries out the order and returns the exit code (commands.h).
int RunCommandLine(int argc, char* argv[]);

}  // namespace cli
