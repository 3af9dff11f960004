/*
 * Runs a copied program offscreen as a child process and steers it through two files in the agent
 * folder. Their paths go to the child in its environment; the tests read the log file back by
 * polling, and creating the close file asks for the end. Waits are bounded by the same patience,
 * so a hanging program yields false or -1 instead of blocking.
 */
#include "tests/arkivo/windows/arkivoprocess.h"

#include <QDeadlineTimer>
#include <filesystem>
#include <fstream>

#include "tests/support/programcopy.h"

namespace fs = std::filesystem;

namespace {

// Long enough for a slow sanitizer build; only a hanging program waits this long.
constexpr int kPatienceMs = 30000;
constexpr int kPollMs = 20;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::string InstallProgramCopy(const std::string& folder) {
  return CopyProgramInto(ARKIVO_BINARY, folder);
}

ArkivoProcess::ArkivoProcess(const std::string& program, const std::string& runtimeDir,
                             const std::string& agentDir, const std::string& name)
    : logPath_(agentDir + "/" + name + ".log"), closePath_(agentDir + "/" + name + ".close") {
  fs::create_directories(agentDir);
  // Starts from the inherited environment, so variables not overridden here still reach the child;
  // all of it must be set before start().
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("arkivoagent"));
  environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ARKIVO_AGENT_PLUGINS));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Q(runtimeDir));
  environment.insert(QStringLiteral("ARKIVO_AGENT_LOG"), Q(logPath_));
  environment.insert(QStringLiteral("ARKIVO_AGENT_CLOSE"), Q(closePath_));
  process_.setProcessEnvironment(environment);
  process_.setWorkingDirectory(Q(fs::path(program).parent_path().string()));
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start(Q(program), {});
  process_.waitForStarted(kPatienceMs);
}

ArkivoProcess::~ArkivoProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(kPatienceMs);
  }
}

// Rereads the whole file on each call; a log that does not exist yet gives an empty list.
std::vector<std::string> ArkivoProcess::Log() const {
  std::ifstream in(logPath_);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lines logged before the call count too, so a prefix that already occurred returns true at once.
bool ArkivoProcess::WaitForLog(const std::string& prefix) {
  const QDeadlineTimer deadline(kPatienceMs);
  for (;;) {
    const bool running = Running();  // asked first: a line written just before the end counts
    for (const std::string& line : Log())
      if (line.starts_with(prefix)) return true;
    if (!running || deadline.hasExpired()) return false;
    // Serves as the pause between polls, cut short when the program ends.
    process_.waitForFinished(kPollMs);
  }
}

void ArkivoProcess::RequestClose() { std::ofstream(closePath_).put('\n'); }

int ArkivoProcess::WaitForExit() {
  // waitForFinished() also returns false for a process that had already ended, hence the second
  // question.
  if (!process_.waitForFinished(kPatienceMs) && Running()) return -1;
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

bool ArkivoProcess::Running() {
  return process_.state() != QProcess::NotRunning && !process_.waitForFinished(0);
}
