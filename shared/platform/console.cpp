#include "shared/platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t stopSignal = 0;

// Marks the stop and gives all three signals back their default action, so that the
// next one of any kind ends the process. The other two are blocked while this runs
// (the action's mask): one that came with this one waits and then ends the process.
void MarkStop(int signal) {
  stopSignal = signal;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (int each : kStopSignals) sigaction(each, &fallback, nullptr);
}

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
  action.sa_flags = SA_RESTART;
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : kStopSignals) sigaddset(&signals, signal);
  action.sa_mask = signals;
  for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
  // A stop must be heard also when the starting process left these signals blocked; one
  // that came meanwhile is taken now.
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return stopSignal != 0; }

int StopSignal() { return stopSignal; }

}  // namespace platform
