// A real arkivo process for the start-up tests: a copy of the program in a folder of
// its own (so AKDaten/ and arkivo.ini are made there), run under the offscreen
// platform with the test agent loaded, which logs what the program shows, answers its
// message boxes and closes its window on request.
#pragma once

#include <QProcess>
#include <string>
#include <vector>

// Copies the program into the folder (created when missing) and returns its path.
std::string InstallProgramCopy(const std::string& folder);

class ArkivoProcess {
 public:
  // program: the copy to run (copies of one folder share its data directory and so
  // its single-instance lock). runtimeDir: its XDG_RUNTIME_DIR. agentDir: where the
  // agent's log and close request go, named after `name`.
  ArkivoProcess(const std::string& program, const std::string& runtimeDir,
                const std::string& agentDir, const std::string& name);
  // A process still running is killed.
  ~ArkivoProcess();

  // Waits until the agent logged a line beginning with prefix; false when the process
  // ended or nothing came within a generous time.
  bool WaitForLog(const std::string& prefix);
  // The agent's log, one entry per line, fields separated by tabs.
  std::vector<std::string> Log() const;
  // Closes the window as the user's click on the close box does.
  void RequestClose();
  // The exit code once the process has ended; -1 when it crashed or did not end.
  int WaitForExit();
  bool Running();

 private:
  QProcess process_;
  std::string logPath_;
  std::string closePath_;
};
