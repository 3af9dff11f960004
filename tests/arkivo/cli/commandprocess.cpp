/*
 * Runs a copy of the program as a child process and collects how it ended and what it printed.
 * RunCommand prepares the child's environment, folder, standard output and signal mask, starts it,
 * sends the requested signals, waits and fills a CommandResult. Standard output goes to a QProcess
 * pipe, to the slave end of a Terminal or to a pipe without a reader, while error output goes
 * through QProcess in all three cases. The Terminal has to outlive the child, because its master
 * end is read only after the process has finished.
 */
#include "tests/arkivo/cli/commandprocess.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "tests/support/programcopy.h"

namespace fs = std::filesystem;

namespace {

// Long enough for a slow sanitizer build; only a hanging program waits this long.
constexpr int kPatienceMs = 60000;

// A pseudo-terminal whose far end becomes the program's standard output.
struct Terminal {
  int master = -1;
  int slave = -1;

  explicit Terminal(int columns) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(slave, TIOCSWINSZ, &size);
  }
  ~Terminal() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }

  // Everything written so far.
  std::string drain() const {
    // This process still holds the slave end open, so a blocking read would wait for ever once the
    // buffer is empty. With O_NONBLOCK the read then returns -1 and the loop ends.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(got));
    return text;
  }
};

}  // namespace

std::string InstallCommandCopy(const std::string& folder) {
  return CopyProgramInto(ARKIVO_BINARY, folder);
}

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const CommandSetup& setup) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(display));
  for (const auto& [name, value] : setup.environment)
    environment.insert(QString::fromStdString(name), QString::fromStdString(value));
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(QString::fromStdString(fs::path(program).parent_path().string()));

  Terminal terminal(setup.terminalColumns > 0 ? setup.terminalColumns : 80);
  const bool onTerminal = setup.terminalColumns > 0;
  const int slave = terminal.slave;
  sigset_t held;
  sigemptyset(&held);
  for (int signal : setup.signalsAtOnce) sigaddset(&held, signal);
  const bool closedOutput = setup.closedOutput;
  // Runs in the child after its standard channels are set up, before the program starts.
  process.setChildProcessModifier([onTerminal, slave, held, closedOutput] {
    if (onTerminal) dup2(slave, STDOUT_FILENO);
    int pipeEnds[2];
    // This comes after the terminal's dup2, so closedOutput wins when both are set. With the
    // reading end closed, a write raises SIGPIPE, or fails with EPIPE if that signal is ignored.
    if (closedOutput && pipe(pipeEnds) == 0) {
      close(pipeEnds[0]);
      dup2(pipeEnds[1], STDOUT_FILENO);
    }
    // A blocked mask survives the exec, so a signal sent straight after the start stays pending
    // until the program unblocks or collects it. An empty set changes nothing.
    sigprocmask(SIG_BLOCK, &held, nullptr);
  });

  CommandResult result;
  QStringList texts;
  for (const std::string& argument : arguments) texts << QString::fromStdString(argument);
  process.start(QString::fromStdString(program), texts);
  if (!process.waitForStarted(kPatienceMs)) return result;
  for (int signal : setup.signalsAtOnce) kill(static_cast<pid_t>(process.processId()), signal);
  if (!process.waitForFinished(kPatienceMs)) {
    // On a timeout the result keeps its defaults: exitCode -1, endedBy 0 and no text. The second
    // wait reaps the killed child before the QProcess is destroyed.
    process.kill();
    process.waitForFinished(kPatienceMs);
    return result;
  }
  // After a crash Qt gives the signal's number as the exit code.
  if (process.exitStatus() == QProcess::NormalExit)
    result.exitCode = process.exitCode();
  else
    result.endedBy = process.exitCode();
  result.out = onTerminal ? terminal.drain() : process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  return result;
}
