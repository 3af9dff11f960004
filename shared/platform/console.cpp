#include "shared/platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void MarkStop(int) { stopRequested = 1; }

}  // namespace

int StandardOutputColumns() {
  if (!isatty(STDOUT_FILENO)) return 0;
  winsize size{};
  // A terminal that does not tell its width gets the common one.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = MarkStop;
  sigemptyset(&action.sa_mask);
  // The handler is taken back after its first signal, so a second one ends the process.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal, &action, nullptr);
    sigaddset(&signals, signal);
  }
  // A stop must be heard also when the starting process left these signals blocked; one
  // that came meanwhile is taken now.
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return stopRequested != 0; }

}  // namespace platform
