// What a command run from a terminal or a service manager needs of the system: the
// width of the terminal it writes to, and the signals that ask it to stop.
#pragma once

namespace platform {

// Columns of the terminal on standard output; 0 when standard output is no terminal
// (a file, a pipe, the journal of a service).
int StandardOutputColumns();

// From now on the first SIGINT, SIGTERM or SIGHUP only marks a stop request, which the
// command honours at its next message pass; any second one of the three, of whatever
// kind, ends the process at once as the signal does by default. The three signals are
// unblocked, so one that is pending is taken at once. A closed standard output
// (SIGPIPE, a pager quit early) does not end the command either: its lines are lost,
// its work is done.
void CatchStopSignals();
// True once one of those signals came.
bool StopRequested();
// The number of the signal that asked to stop; 0 while none came.
int StopSignal();

}  // namespace platform
