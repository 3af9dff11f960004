/*
 * Forks a child to run a piece of work and brings its text back through a pipe. The child writes
 * and exits, while the parent reads to the end and then reaps it; running as an ordinary user only
 * adds a change of user in the child before the work.
 */
#include "tests/support/childprocess.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

std::string RunInChild(const std::function<std::string()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return "child failed: no pipe";
  const pid_t child = fork();
  if (child < 0) return "child failed: no fork";
  if (child == 0) {
    close(channel[0]);
    const std::string text = work();
    size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = write(channel[1], text.data() + written, text.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(3);
      written += static_cast<size_t>(n);
    }
    // Skips exit handlers and the flushing of buffers inherited from the test process, whose
    // output would otherwise appear twice.
    _exit(0);
  }
  // While the parent holds this end open, its read never reaches the end of the pipe.
  close(channel[1]);
  std::string text;
  const int status = CollectChild(child, channel[0], text);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed: " + std::to_string(status);
  return text;
}

int CollectChild(pid_t child, int pipeFd, std::string& output) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipeFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFd);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

bool BecomeOrdinaryUser() {
  if (geteuid() != 0) return true;
  // The uid goes last, since without root the groups could no longer be changed.
  return setgroups(0, nullptr) == 0 && setgid(kOtherUid) == 0 && setuid(kOtherUid) == 0;
}

std::string RunAsOrdinaryUser(const std::function<std::string()>& work) {
  return RunInChild(
      [&] { return BecomeOrdinaryUser() ? work() : std::string("no ordinary user"); });
}
